/*
 * Tests the packer's Huffman code builder against references of its own. KraftSum shows that each
 * length set is a complete prefix code, and a two-smallest merge gives the optimal unlimited cost
 * that CodedBits is compared with. The limit must raise that cost only where it binds.
 * BuildCodeLengths feeds both checks, while AssignCanonicalCodes is checked on fixed lengths.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <queue>

#include "HuffmanCode.h"

namespace {

using Packer::AssignCanonicalCodes;
using Packer::BuildCodeLengths;
using Packer::CodedBits;

// Kraft sum scaled by 2^15: exactly 2^15 for a complete code.
uint64_t KraftSum(const std::vector<uint8_t>& lengths) {
    // Each used symbol of length L adds 2^(15 - L), so lengths up to 15 count exactly; for
    // example, two symbols of length 1 give 2^14 + 2^14 = 2^15.
    uint64_t sum = 0;
    for (uint8_t length : lengths) {
        if (length)
            sum += uint64_t{1} << (15 - length);
    }
    return sum;
}

// Bits of an unlimited Huffman code, the classic two-smallest merge.
uint64_t UnlimitedHuffmanBits(const std::vector<uint32_t>& frequencies) {
    std::priority_queue<uint64_t, std::vector<uint64_t>, std::greater<>> queue;
    for (uint32_t f : frequencies) {
        if (f)
            queue.push(f);
    }
    uint64_t bits = 0;
    // Each merge adds the merged weight because every symbol below it gains one bit, so the total
    // is the sum of frequency times depth; {5, 9} merges once for 14 = 5*1 + 9*1, and a single
    // used symbol costs 0.
    while (queue.size() > 1) {
        const uint64_t a = queue.top();
        queue.pop();
        const uint64_t b = queue.top();
        queue.pop();
        bits += a + b;
        queue.push(a + b);
    }
    return bits;
}

std::vector<uint32_t> Fibonacci(int count) {
    // Fibonacci weights give the deepest Huffman tree, a chain of depth count - 1 (29 for 30
    // symbols, 18 for 19), far past the 15 and 7 bit limits below; a count under 2 still returns
    // both ones.
    std::vector<uint32_t> f = {1, 1};
    while (static_cast<int>(f.size()) < count)
        f.push_back(f[f.size() - 1] + f[f.size() - 2]);
    return f;
}

struct LengthCase {
    const char* name;
    std::vector<uint32_t> frequencies;
    int32_t maxLength;
    bool limitBinds;  // the unlimited code would be longer than maxLength
};

TEST(HuffmanCode, LengthsAreCompleteLimitedAndOptimal) {
    std::vector<uint32_t> skewed(298, 1);
    skewed[0] = 1000000;
    // The 297 rare symbols of the skewed case fit within 15 bits beside the dominant one, so the
    // limit doesn't bind there.
    const LengthCase cases[] = {
        {"two symbols", {5, 9}, 15, false},
        {"uniform 256", std::vector<uint32_t>(256, 3), 15, false},
        {"with unused symbols", {0, 4, 0, 4, 2, 1, 1, 0}, 15, false},
        {"fibonacci 30 at 15 bits", Fibonacci(30), 15, true},
        {"fibonacci 19 at 7 bits", Fibonacci(19), 7, true},
        {"one dominant of 298", skewed, 15, false},
    };
    for (const LengthCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t count = static_cast<int32_t>(c.frequencies.size());
        const std::vector<uint8_t> lengths =
            BuildCodeLengths(c.frequencies.data(), count, c.maxLength);
        ASSERT_EQ(lengths.size(), c.frequencies.size());
        for (int32_t i = 0; i < count; ++i) {
            EXPECT_EQ(lengths[i] == 0, c.frequencies[i] == 0) << i;
            EXPECT_LE(lengths[i], c.maxLength);
        }
        EXPECT_EQ(KraftSum(lengths), 1u << 15);
        const uint64_t bits = CodedBits(c.frequencies.data(), lengths.data(), count);
        // Where the limit binds, the limited code must cost strictly more than the unlimited one;
        // elsewhere equality shows the lengths are optimal.
        if (c.limitBinds)
            EXPECT_GT(bits, UnlimitedHuffmanBits(c.frequencies));
        else
            EXPECT_EQ(bits, UnlimitedHuffmanBits(c.frequencies));
    }
}

TEST(HuffmanCode, LoneAndAbsentSymbols) {
    const uint32_t lone[5] = {0, 0, 7, 0, 0};
    // A lone used symbol gets length 1 rather than 0, so it still has a bit to send; all-zero
    // frequencies give all-zero lengths.
    EXPECT_EQ(BuildCodeLengths(lone, 5, 15), (std::vector<uint8_t>{0, 0, 1, 0, 0}));
    const uint32_t none[3] = {};
    EXPECT_EQ(BuildCodeLengths(none, 3, 15), (std::vector<uint8_t>{0, 0, 0}));
}

TEST(HuffmanCode, CanonicalCodesCountUpShortestFirstInSymbolOrder) {
    // Lengths 3,3,3,3,3,2,4,4: the length-2 code comes first, then the 3s, then the 4s.
    const uint8_t lengths[8] = {3, 3, 3, 3, 3, 2, 4, 4};
    // The length-2 symbol gets 00; the 3s start at (00 + 1) << 1 = 010 and count up to 110 in
    // symbol order; then (110 + 1) << 1 = 1110 starts the 4s.
    EXPECT_EQ(AssignCanonicalCodes(lengths, 8),
              (std::vector<uint16_t>{0b010, 0b011, 0b100, 0b101, 0b110, 0b00, 0b1110, 0b1111}));
    const uint8_t withGaps[5] = {0, 1, 0, 2, 2};
    // Unused symbols get 0; symbol 1 of length 1 takes 0, and the length-2 codes start at (0 + 1)
    // << 1 = 10.
    EXPECT_EQ(AssignCanonicalCodes(withGaps, 5), (std::vector<uint16_t>{0, 0, 0, 0b10, 0b11}));
}

}  // namespace
