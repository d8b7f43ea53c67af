#include "InstallLog.h"

#include <cstdint>

#include "PathChecks.h"

namespace {

// A set of paths by their keys (PathKey), hashed: a merge of two records looks each path up
// once instead of comparing every pair (20,000 lines took 16.6 s so on the build machine).
class TPathSet {
public:
    explicit TPathSet(size_t expected) {
        size_t size = 16;
        while (size < 2 * expected + 1)
            size *= 2;
        FSlots.resize(size);
        FUsed.resize(size, false);
    }
    // True when the path was not in the set (it is now).
    bool Insert(const std::string& path) {
        const std::string key = PathKey(path);
        const size_t slot = SlotOf(key);
        if (FUsed[slot])
            return false;
        FUsed[slot] = true;
        FSlots[slot] = key;
        return true;
    }
    bool Contains(const std::string& path) const { return FUsed[SlotOf(PathKey(path))]; }

private:
    // The key's slot, or the free slot where it would go.
    size_t SlotOf(const std::string& key) const {
        uint32_t hash = 2166136261u;  // FNV-1a
        for (unsigned char c : key)
            hash = (hash ^ c) * 16777619u;
        size_t slot = hash & (FSlots.size() - 1);
        while (FUsed[slot] && FSlots[slot] != key)
            slot = (slot + 1) & (FSlots.size() - 1);
        return slot;
    }

    std::vector<std::string> FSlots;
    std::vector<bool> FUsed;
};

bool IsDecimalDigit(char c) {
    return c >= '0' && c <= '9';
}

// The value of a hexadecimal digit, or -1.
int HexDigitValue(char c) {
    if (IsDecimalDigit(c))
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Sizes and checksums are read and written digit by digit here: the library's conversions and
// 64-bit divisions would bring a good part of the C runtime into the 32-bit program.
bool ParseLine(const std::string& line, TInstallLog& log) {
    if (line.size() > 2 && line[0] == 'D' && line[1] == ' ') {
        log.Folders.push_back(line.substr(2));
        return true;
    }
    if (line.size() < 2 || line[0] != 'F' || line[1] != ' ')
        return false;
    // The size: 1 to 18 decimal digits (so that it fits), then a blank.
    size_t at = 2;
    int64_t size = 0;
    while (at < line.size() && IsDecimalDigit(line[at])) {
        if (at - 2 == 18)
            return false;
        size = size * 10 + (line[at] - '0');
        at++;
    }
    if (at == 2 || at >= line.size() || line[at] != ' ')
        return false;
    // The CRC-32: exactly 8 hexadecimal digits, then a blank and the path.
    at++;
    uint32_t crc = 0;
    for (int digit = 0; digit < 8; digit++, at++) {
        const int value = at < line.size() ? HexDigitValue(line[at]) : -1;
        if (value < 0)
            return false;
        crc = crc << 4 | static_cast<uint32_t>(value);
    }
    if (at + 1 >= line.size() || line[at] != ' ')
        return false;
    TLoggedFile file;
    file.Facts.Size = size;
    file.Facts.Crc = crc;
    file.Path = line.substr(at + 1);
    log.Files.push_back(file);
    return true;
}

void AppendDecimal(std::string& text, uint64_t value) {
    // The powers of ten up to the value's first digit (at most 10^18: the value is a size).
    uint64_t powers[19];
    int count = 0;
    uint64_t power = 1;
    do {
        powers[count++] = power;
        power *= 10;
    } while (count < 19 && power <= value);
    while (count > 0) {
        const uint64_t place = powers[--count];
        char digit = '0';
        for (; value >= place; value -= place)
            digit++;
        text += digit;
    }
}

}  // namespace

std::string FormatInstallLog(const TInstallLog& log) {
    std::string text;
    for (const TLoggedFile& file : log.Files) {
        text += "F ";
        AppendDecimal(text, file.Facts.Size < 0 ? 0 : static_cast<uint64_t>(file.Facts.Size));
        text += ' ';
        for (int digit = 7; digit >= 0; digit--)
            text += "0123456789ABCDEF"[(file.Facts.Crc >> (4 * digit)) & 0xF];
        text += ' ';
        text += file.Path;
        text += '\n';
    }
    for (const std::string& folder : log.Folders) {
        text += "D ";
        text += folder;
        text += '\n';
    }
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
    // An earlier file goes in once, at its first line, unless this installation names it.
    TPathSet files(newer.Files.size() + older.Files.size());
    for (const TLoggedFile& file : newer.Files)
        files.Insert(file.Path);
    for (const TLoggedFile& file : older.Files) {
        if (files.Insert(file.Path))
            merged.Files.push_back(file);
    }
    // The earlier folders go first: they were created before the ones of this installation.
    TPathSet newerFolders(newer.Folders.size());
    for (const std::string& folder : newer.Folders)
        newerFolders.Insert(folder);
    std::vector<std::string> folders;
    for (const std::string& folder : older.Folders) {
        if (!newerFolders.Contains(folder))
            folders.push_back(folder);
    }
    folders.insert(folders.end(), newer.Folders.begin(), newer.Folders.end());
    merged.Folders = folders;
    return merged;
}
