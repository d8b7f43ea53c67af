/*
 * Table-driven update of a reflected CRC-32, one table lookup per input byte.
 */
#include "Crc32.h"

#include "Rar20Definitions.h"

namespace Packer {

uint32_t ContinueCrc32(uint32_t crc, const uint8_t* data, size_t count) {
    for (size_t i = 0; i < count; ++i)
        crc = CrcTable[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

}  // namespace Packer
