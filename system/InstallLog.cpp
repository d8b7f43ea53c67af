#include "InstallLog.h"

#include <cstdint>
#include <cstdlib>

#include "PathChecks.h"

namespace {

bool NamesPath(const std::vector<TLoggedFile>& files, const std::string& path) {
    for (const TLoggedFile& file : files) {
        if (IsSamePath(file.Path, path))
            return true;
    }
    return false;
}

bool NamesFolder(const std::vector<std::string>& folders, const std::string& path) {
    for (const std::string& folder : folders) {
        if (IsSamePath(folder, path))
            return true;
    }
    return false;
}

bool IsDecimal(const std::string& text) {
    return !text.empty() && text.size() <= 18 &&
           text.find_first_not_of("0123456789") == std::string::npos;
}

bool IsHex8(const std::string& text) {
    return text.size() == 8 && text.find_first_not_of("0123456789ABCDEFabcdef") == std::string::npos;
}

bool ParseLine(const std::string& line, TInstallLog& log) {
    if (line.size() > 2 && line[0] == 'D' && line[1] == ' ') {
        log.Folders.push_back(line.substr(2));
        return true;
    }
    if (line.size() < 2 || line[0] != 'F' || line[1] != ' ')
        return false;
    const size_t sizeEnd = line.find(' ', 2);
    if (sizeEnd == std::string::npos)
        return false;
    const size_t crcEnd = line.find(' ', sizeEnd + 1);
    if (crcEnd == std::string::npos || crcEnd + 1 >= line.size())
        return false;
    const std::string size = line.substr(2, sizeEnd - 2);
    const std::string crc = line.substr(sizeEnd + 1, crcEnd - sizeEnd - 1);
    if (!IsDecimal(size) || !IsHex8(crc))
        return false;
    TLoggedFile file;
    file.Facts.Size = std::strtoll(size.c_str(), nullptr, 10);
    file.Facts.Crc = static_cast<uint32_t>(std::strtoul(crc.c_str(), nullptr, 16));
    file.Path = line.substr(crcEnd + 1);
    log.Files.push_back(file);
    return true;
}

}  // namespace

std::string FormatInstallLog(const TInstallLog& log) {
    std::string text;
    for (const TLoggedFile& file : log.Files) {
        std::string size;
        uint64_t value = file.Facts.Size < 0 ? 0 : static_cast<uint64_t>(file.Facts.Size);
        do {
            size.insert(size.begin(), static_cast<char>('0' + value % 10));
            value /= 10;
        } while (value != 0);
        std::string crc(8, '0');
        for (int digit = 0; digit < 8; digit++)
            crc[7 - digit] = "0123456789ABCDEF"[(file.Facts.Crc >> (4 * digit)) & 0xF];
        text += "F " + size + " " + crc + " " + file.Path + "\n";
    }
    for (const std::string& folder : log.Folders)
        text += "D " + folder + "\n";
    return text;
}

bool ParseInstallLog(const std::string& text, TInstallLog& log) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && !ParseLine(line, log))
            return false;
        start = end + 1;
    }
    return true;
}

TInstallLog MergeInstallLogs(const TInstallLog& newer, const TInstallLog& older) {
    TInstallLog merged = newer;
    for (const TLoggedFile& file : older.Files) {
        if (!NamesPath(merged.Files, file.Path))
            merged.Files.push_back(file);
    }
    // The earlier folders go first: they were created before the ones of this installation.
    std::vector<std::string> folders;
    for (const std::string& folder : older.Folders) {
        if (!NamesFolder(newer.Folders, folder))
            folders.push_back(folder);
    }
    folders.insert(folders.end(), newer.Folders.begin(), newer.Folders.end());
    merged.Folders = folders;
    return merged;
}
