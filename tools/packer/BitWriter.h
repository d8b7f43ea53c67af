#pragma once
// Collects a bit stream most significant bit first, the order in which the decoder peeks its
// 16-bit look-ahead.

#include <cassert>
#include <cstdint>
#include <vector>

namespace Packer {

class TBitWriter {
public:
    // The low `count` bits of `value`, highest first; count 0..25.
    void WriteBits(uint32_t value, int32_t count) {
        assert(count >= 0 && count <= 25);
        assert((value >> count) == 0);
        FAccumulator = (FAccumulator << count) | value;
        FPending += count;
        while (FPending >= 8) {
            FPending -= 8;
            FBytes.push_back(static_cast<uint8_t>(FAccumulator >> FPending));
        }
        FAccumulator &= (1u << FPending) - 1;
    }
    // Pads the last byte with zero bits.
    void AlignToByte() {
        if (FPending > 0)
            WriteBits(0, 8 - FPending);
    }
    uint64_t BitCount() const { return FBytes.size() * 8u + static_cast<uint64_t>(FPending); }
    // The bytes written so far; call after AlignToByte.
    const std::vector<uint8_t>& Bytes() const {
        assert(FPending == 0);
        return FBytes;
    }
    std::vector<uint8_t> TakeBytes() {
        AlignToByte();
        return std::move(FBytes);
    }

private:
    std::vector<uint8_t> FBytes;
    uint32_t FAccumulator = 0;
    int32_t FPending = 0;  // bits in FAccumulator not yet in FBytes, 0..7 between calls
};

}  // namespace Packer
