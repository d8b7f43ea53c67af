#pragma once
// Writes packed streams bit by bit for decoder tests: an MSB-first bit writer (the order in
// which the decoder's look-ahead takes bits) and canonical Huffman codes made from chosen
// code lengths (codes counted upwards, shorter lengths first, then by symbol value).

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

class TBitWriter {
public:
    // Appends the low `count` bits of `value`, most significant first.
    void Put(uint32_t value, int32_t count) {
        for (int32_t bit = count - 1; bit >= 0; bit--) {
            if (FBitCount % 8 == 0)
                FBytes.push_back(0);
            if ((value >> bit) & 1)
                FBytes.back() |= static_cast<uint8_t>(0x80 >> (FBitCount % 8));
            FBitCount++;
        }
    }
    void PutBytes(const std::vector<uint8_t>& bytes) {
        for (uint8_t byte : bytes)
            Put(byte, 8);
    }
    size_t BitCount() const { return FBitCount; }
    // The bits written so far; the last byte is padded with zero bits.
    const std::vector<uint8_t>& Bytes() const { return FBytes; }

private:
    std::vector<uint8_t> FBytes;
    size_t FBitCount = 0;
};

struct TCanonicalCode {
    std::vector<uint8_t> Lengths;
    std::vector<uint32_t> Codes;

    void Put(TBitWriter& out, uint32_t symbol) const {
        ASSERT_LT(symbol, Lengths.size());
        ASSERT_NE(Lengths[symbol], 0) << "symbol " << symbol << " has no code";
        out.Put(Codes[symbol], Lengths[symbol]);
    }
};

inline TCanonicalCode MakeCanonicalCode(const std::vector<uint8_t>& lengths) {
    TCanonicalCode code{lengths, std::vector<uint32_t>(lengths.size(), 0)};
    uint32_t next = 0;
    for (uint8_t length = 1; length <= 15; length++) {
        for (size_t symbol = 0; symbol < lengths.size(); symbol++) {
            if (lengths[symbol] == length)
                code.Codes[symbol] = next++;
        }
        next <<= 1;
    }
    return code;
}
