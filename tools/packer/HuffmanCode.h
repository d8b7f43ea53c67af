#pragma once
// Canonical Huffman codes as the format sends them: only the code lengths travel, and the codes
// follow from them, shortest first and within one length in symbol order.

#include <cstdint>
#include <vector>

namespace Packer {

// Optimal code lengths for `frequencies` with no code longer than `maxLength` (package-merge).
// Symbols of frequency 0 get length 0; a lone used symbol gets length 1, since the decoder
// needs at least one bit per symbol.
std::vector<uint8_t> BuildCodeLengths(const uint32_t* frequencies,
                                      int32_t count,
                                      int32_t maxLength);

// The code of every symbol from its length (0 = no code), counting upwards from the shortest.
std::vector<uint16_t> AssignCanonicalCodes(const uint8_t* lengths, int32_t count);

// Bits that `frequencies` cost with `lengths`; symbols without a code must not occur.
uint64_t CodedBits(const uint32_t* frequencies, const uint8_t* lengths, int32_t count);

}  // namespace Packer
