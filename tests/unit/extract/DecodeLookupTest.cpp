// The decode tables' lookup against the format's definition of decoding (the search over
// Limits), for every 16-bit look-ahead: complete, incomplete and over-full code sets, codes
// longer than the first lookup step, and symbols an earlier table left behind.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "DecodeTable.h"

namespace {

// Each 16-bit look-ahead, as the top of a bit buffer whose further bits are all ones (bits
// beyond the code must not matter).
::testing::AssertionResult LookupAgreesWithSearch(const TDecodeTable& table) {
    for (uint32_t peek = 0; peek <= 0xFFFF; peek++) {
        const uint64_t bits = static_cast<uint64_t>(peek) << 48 | 0xFFFFFFFFFFFFull;
        const uint32_t found = LookUpSymbol(table, bits);
        const uint32_t expected = SearchDecodeTable(table, peek);
        if (found != expected)
            return ::testing::AssertionFailure()
                   << "look-ahead " << std::hex << peek << ": length " << std::dec
                   << (found >> LookupLengthShift) << " symbol " << (found & LookupSymbolMask)
                   << " instead of length " << (expected >> LookupLengthShift) << " symbol "
                   << (expected & LookupSymbolMask);
    }
    return ::testing::AssertionSuccess();
}

std::vector<uint8_t> Repeated(std::initializer_list<std::pair<int32_t, uint8_t>> runs) {
    std::vector<uint8_t> lengths;
    for (const auto& [count, length] : runs)
        lengths.insert(lengths.end(), static_cast<size_t>(count), length);
    return lengths;
}

struct LookupCase {
    const char* what;
    std::vector<uint8_t> lengths;
};

TEST(DecodeLookupTest, AgreesWithTheSearchForEveryLookAhead) {
    const LookupCase cases[] = {
        {"complete, all within the first step", {2, 1, 4, 0, 3, 4}},
        {"one code of length 1", {0, 1}},
        {"no code at all", {0, 0, 0}},
        {"complete, down to length 15", Repeated({{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6},
                                                   {1, 7}, {1, 8}, {1, 9}, {1, 10}, {1, 11},
                                                   {1, 12}, {1, 13}, {1, 14}, {2, 15}})},
        {"literals of 8 and 9 bits, rare ones of 12 to 15",
         Repeated({{200, 8}, {40, 9}, {16, 12}, {16, 13}, {16, 14}, {10, 15}})},
        {"incomplete: lengths 11 only", Repeated({{100, 11}})},
        {"incomplete: a tail of length-15 values beyond the symbols", Repeated({{3, 2}, {5, 15}})},
        {"over-full: more codes of length 3 than fit", Repeated({{12, 3}, {4, 5}})},
        {"over-full beyond length 10", Repeated({{1000 / 4, 10}, {48, 12}})},
        {"all 298 symbols of length 15", Repeated({{298, 15}})},
    };
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(c.what);
        TDecodeTable table{};
        BuildDecodeTable(c.lengths.data(), table, static_cast<int32_t>(c.lengths.size()));
        EXPECT_TRUE(LookupAgreesWithSearch(table));
    }
}

TEST(DecodeLookupTest, AgreesWithTheSearchOverSymbolsAnEarlierTableLeft) {
    // A table rebuilt in place keeps the Symbols slots beyond its own codes; an incomplete
    // code decodes into them, and the lookup must show the same stale symbols.
    TDecodeTable table{};
    const std::vector<uint8_t> first = Repeated({{298, 9}});
    BuildDecodeTable(first.data(), table, MainSymbols);
    const std::vector<uint8_t> second = Repeated({{5, 3}, {3, 12}, {290, 0}});
    BuildDecodeTable(second.data(), table, MainSymbols);
    EXPECT_NE(table.Symbols[20], 0u) << "the first table's symbol is still there";
    EXPECT_TRUE(LookupAgreesWithSearch(table));
}

TEST(DecodeLookupTest, RandomLengthSetsAgreeWithTheSearch) {
    // Random lengths make every kind of set, mostly over-full or incomplete ones. The same
    // table object is reused throughout, so stale symbols come into play too.
    std::mt19937 random(20261212);
    TDecodeTable table{};
    for (int32_t trial = 0; trial < 300; trial++) {
        SCOPED_TRACE(trial);
        const int32_t count = 2 + static_cast<int32_t>(random() % (MaxTableSymbols - 1));
        const uint32_t shortest = random() % 16;
        std::vector<uint8_t> lengths(static_cast<size_t>(count));
        for (uint8_t& length : lengths) {
            const uint32_t pick = random() % 20;
            length = static_cast<uint8_t>(pick < 4 ? 0 : shortest + random() % (16 - shortest));
        }
        BuildDecodeTable(lengths.data(), table, count);
        ASSERT_TRUE(LookupAgreesWithSearch(table));
    }
}

}  // namespace
