#pragma once
// The decoder target's input (fuzz_decode_entry), shared by the target, its mutator and the
// seed writer. Two forms, told apart by bit 4 of the first byte:
//
// Raw: 10 bytes of parameters, then the packed bytes.
//   byte 0      bit 0: stored copy; bit 1: a second entry follows, solid; bit 2: the first
//               entry also claims to be solid (on a fresh decoder); bit 3: old checksum
//   bytes 1..3  unpacked size of the first entry (little-endian, 21 bits used)
//   bytes 4..6  unpacked size of the second entry (likewise)
//   bytes 7..9  packed size of the first entry (little-endian; at most the bytes there are);
//               the second entry has the rest
//
// Described: byte 0 has bit 4 set (the other bits are ignored), the rest is a script
// (StreamScript.h) that renders to one or two valid entries and the bytes they must give.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace DecodeEntryInput {

constexpr size_t ParameterSize = 10;
constexpr uint8_t FlagStored = 0x01;
constexpr uint8_t FlagSecondEntry = 0x02;
constexpr uint8_t FlagFirstSolid = 0x04;
constexpr uint8_t FlagOldChecksum = 0x08;
constexpr uint8_t FlagDescribed = 0x10;
constexpr int32_t SizeMask = (1 << 21) - 1;  // up to 2 MB: twice the window

inline int32_t NumberAt(const uint8_t* data) {
    return data[0] | (data[1] << 8) | (data[2] << 16);
}

inline void Put24(std::vector<uint8_t>& bytes, uint32_t value) {
    bytes.push_back(static_cast<uint8_t>(value));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
    bytes.push_back(static_cast<uint8_t>(value >> 16));
}

// A raw input: one entry, or two when `second` is given (the second continues the first).
inline std::vector<uint8_t> RawInput(bool stored,
                                     const std::vector<uint8_t>& firstPacked,
                                     uint32_t firstSize,
                                     const std::vector<uint8_t>* secondPacked,
                                     uint32_t secondSize) {
    std::vector<uint8_t> input;
    input.push_back(static_cast<uint8_t>((stored ? FlagStored : 0) |
                                         (secondPacked ? FlagSecondEntry : 0)));
    Put24(input, firstSize);
    Put24(input, secondPacked ? secondSize : 0);
    Put24(input, static_cast<uint32_t>(firstPacked.size()));
    input.insert(input.end(), firstPacked.begin(), firstPacked.end());
    if (secondPacked)
        input.insert(input.end(), secondPacked->begin(), secondPacked->end());
    return input;
}

}  // namespace DecodeEntryInput
