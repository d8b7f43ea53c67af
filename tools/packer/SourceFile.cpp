/*
 * Reads one file into a pack entry: its bytes, a DOS timestamp from its last-write time, DOS
 * attributes from its permissions, and an entry name from its path.
 */
#include "SourceFile.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace Packer {

namespace fs = std::filesystem;

namespace {

constexpr uint32_t DosAttributeReadOnly = 0x01;
constexpr uint32_t DosAttributeArchive = 0x20;

struct TFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using TScopedFile = std::unique_ptr<std::FILE, TFileCloser>;

}  // namespace

uint32_t DosTimeOf(std::time_t moment) {
    const std::tm* local = std::localtime(&moment);  // the tool runs on one thread
    if (!local || local->tm_year < 80)
        return (1u << 16) | (1u << 21);  // 1 January 1980, 00:00:00
    // DOS date: years since 1980 from bit 9, month 1..12 from bit 5, day in bits 0..4; the result
    // puts it in the high word.
    const uint32_t date = (static_cast<uint32_t>(local->tm_year - 80) << 9) |
                          (static_cast<uint32_t>(local->tm_mon + 1) << 5) |
                          static_cast<uint32_t>(local->tm_mday);
    // DOS time keeps seconds halved in five bits, so odd seconds round down: 13:45:31 packs as
    // hour 13, minute 45, second field 15.
    const uint32_t time = (static_cast<uint32_t>(local->tm_hour) << 11) |
                          (static_cast<uint32_t>(local->tm_min) << 5) |
                          static_cast<uint32_t>(local->tm_sec / 2);
    return (date << 16) | time;
}

std::string EntryNameFor(const std::string& path) {
    std::string name = path;
    for (char& c : name) {
        if (c == '/')
            c = '\\';
    }
    if (name.size() >= 2 && name[1] == ':')
        name.erase(0, 2);  // a drive letter
    // Strips leading separators and ".\" pieces in any order until neither starts the name:
    // C:/./dir/f becomes \.\dir\f once the drive letter goes, then dir\f here.
    for (;;) {
        if (!name.empty() && name[0] == '\\')
            name.erase(0, 1);
        else if (name.rfind(".\\", 0) == 0)
            name.erase(0, 2);
        else
            break;
    }
    return name;
}

bool ReadSourceFile(const std::string& path, TPackEntry& entry, std::string& error) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec) {
        error = "cannot read '" + path + "': " + ec.message();
        return false;
    }
    if (!fs::is_regular_file(status)) {
        error = "cannot read '" + path + "': not a regular file";
        return false;
    }
    TScopedFile file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        error = "cannot read '" + path + "': " + std::strerror(errno);
        return false;
    }
    entry.Data.clear();
    uint8_t buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        entry.Data.insert(entry.Data.end(), buffer, buffer + got);
        // The limit is checked after each chunk, so reading stops as soon as the bytes reach
        // MaxArchiveSize, with the entry left partly filled.
        if (entry.Data.size() >= MaxArchiveSize) {
            error = "cannot pack '" + path + "': 2 GiB or larger";
            return false;
        }
    }
    if (std::ferror(file.get())) {
        error = "cannot read '" + path + "': " + std::strerror(errno);
        return false;
    }
    // A failed time lookup leaves moment 0, which DosTimeOf turns into 1 January 1980 because its
    // local year is before 1980.
    const fs::file_time_type written = fs::last_write_time(path, ec);
    std::time_t moment = 0;
    if (!ec) {
        const auto system = std::chrono::file_clock::to_sys(written);
        moment = std::chrono::system_clock::to_time_t(system);
    }
    entry.DosTime = DosTimeOf(moment);
    entry.Attributes = DosAttributeArchive;
    // Read-only is set only when the owner lacks write permission; the archive bit is always set.
    if ((status.permissions() & fs::perms::owner_write) == fs::perms::none)
        entry.Attributes |= DosAttributeReadOnly;
    entry.Name = EntryNameFor(path);
    return true;
}

}  // namespace Packer
