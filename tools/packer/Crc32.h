#pragma once
// The standard CRC-32 (reflected, polynomial 0xEDB88320) of entry data and of header bytes.

#include <cstddef>
#include <cstdint>

namespace Packer {

// Continues a CRC-32 without inverting at either end: start with 0xFFFFFFFF, store ~result.
uint32_t ContinueCrc32(uint32_t crc, const uint8_t* data, size_t count);
// The finished CRC-32 of a buffer.
inline uint32_t Crc32Of(const uint8_t* data, size_t count) {
    return ~ContinueCrc32(0xFFFFFFFFu, data, count);
}

}  // namespace Packer
