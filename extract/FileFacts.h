#pragma once
// What identifies a file's contents cheaply: its size and the CRC-32 of its bytes (the
// checksum the archive keeps for each entry). Setup records them for each file it writes; the
// uninstaller removes a file only while they still hold.

#include <cstdint>
#include <string>

#include "PlatformFile.h"

struct TFileFacts {
    int64_t Size = -1;  // -1: unknown
    uint32_t Crc = 0;   // CRC-32, as the archive stores it for an entry
};

inline bool operator==(const TFileFacts& a, const TFileFacts& b) {
    return a.Size == b.Size && a.Crc == b.Crc;
}
inline bool operator!=(const TFileFacts& a, const TFileFacts& b) {
    return !(a == b);
}

// Reads an open file from its current position to its end; false when a read fails.
bool ReadFileFacts(Platform::FileHandle file, TFileFacts& facts);
// The same for a file by name; false when it cannot be opened (absent, a folder) or read.
bool ReadFileFacts(const std::string& path, TFileFacts& facts);
