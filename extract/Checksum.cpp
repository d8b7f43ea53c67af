#include "Checksum.h"

#include "Rar20Definitions.h"

uint32_t UpdateCrc32(uint32_t crc, const void* data, int32_t count) {
    const uint8_t* next = static_cast<const uint8_t*>(data);
    for (int32_t i = 0; i < count; i++)
        crc = CrcTable[(crc ^ next[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

uint16_t UpdateRotatingSum(uint16_t sum, const void* data, int32_t count) {
    const uint8_t* next = static_cast<const uint8_t*>(data);
    for (int32_t i = 0; i < count; i++) {
        sum = static_cast<uint16_t>(sum + next[i]);
        sum = static_cast<uint16_t>((sum << 1) | (sum >> 15));
    }
    return sum;
}

uint32_t UpdateChecksum(uint32_t value, const void* data, int32_t count, int32_t format) {
    if (format == FormatOld)
        return UpdateRotatingSum(static_cast<uint16_t>(value), data, count);
    return UpdateCrc32(value, data, count);
}
