#pragma once
// The two entry checksums: CRC-32 (RAR 2.0) and the 16-bit rotating sum of old-format archives.

#include <cstdint>

enum : int32_t { FormatNone = 0, FormatOld = 1, FormatRar20 = 2 };

// Continues a CRC-32 without inverting at either end: start with 0xFFFFFFFF, compare ~result.
uint32_t UpdateCrc32(uint32_t crc, const void* data, int32_t count);
uint16_t UpdateRotatingSum(uint16_t sum, const void* data, int32_t count);
// The rotating sum for format 1 (old archives), CRC-32 otherwise.
uint32_t UpdateChecksum(uint32_t value, const void* data, int32_t count, int32_t format);
// What an entry's checksum starts from: 0 for old archives, 0xFFFFFFFF otherwise.
inline uint32_t InitialChecksum(int32_t format) {
    return format == FormatOld ? 0 : 0xFFFFFFFF;
}
