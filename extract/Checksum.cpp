#include "Checksum.h"

#include <array>

#include "Rar20Definitions.h"

namespace {

// Slicing by 8: CrcSlices[k][b] is the CRC-32 register after byte b followed by k zero bytes,
// so eight bytes advance the register with eight independent lookups instead of a chain of
// eight dependent ones. Slice 0 is the format's own table; the values are the same.
constexpr int32_t SliceCount = 8;
using TCrcSlices = std::array<std::array<uint32_t, 256>, SliceCount>;

constexpr TCrcSlices MakeCrcSlices() {
    TCrcSlices slices{};
    slices[0] = CrcTable;
    for (int32_t k = 1; k < SliceCount; k++) {
        for (uint32_t b = 0; b < 256; b++) {
            const uint32_t previous = slices[k - 1][b];
            slices[k][b] = CrcTable[previous & 0xFF] ^ (previous >> 8);
        }
    }
    return slices;
}

constexpr TCrcSlices CrcSlices = MakeCrcSlices();

uint32_t LoadLittleEndian32(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

}  // namespace

uint32_t UpdateCrc32(uint32_t crc, const void* data, int32_t count) {
    const uint8_t* next = static_cast<const uint8_t*>(data);
    const uint8_t* const end = next + (count > 0 ? count : 0);
    for (; end - next >= SliceCount; next += SliceCount) {
        const uint32_t low = crc ^ LoadLittleEndian32(next);
        const uint32_t high = LoadLittleEndian32(next + 4);
        crc = CrcSlices[7][low & 0xFF] ^ CrcSlices[6][(low >> 8) & 0xFF] ^
              CrcSlices[5][(low >> 16) & 0xFF] ^ CrcSlices[4][low >> 24] ^
              CrcSlices[3][high & 0xFF] ^ CrcSlices[2][(high >> 8) & 0xFF] ^
              CrcSlices[1][(high >> 16) & 0xFF] ^ CrcSlices[0][high >> 24];
    }
    for (; next < end; next++)
        crc = CrcTable[(crc ^ *next) & 0xFF] ^ (crc >> 8);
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
