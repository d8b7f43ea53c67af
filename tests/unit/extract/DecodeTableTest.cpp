// The bit input and the canonical Huffman tables: look-ahead, skipping, numbers of 0..16 bits,
// building tables from code lengths, and decoding complete, incomplete and over-full code sets.

#include <gtest/gtest.h>

#include <vector>

#include "support/LzDecoderProbe.h"
#include "support/BitWriter.h"
#include "support/MemoryStream.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A decoder whose bit input points at `bytes`, as the start of an entry leaves it.
class TBitSource : public TLzDecoderProbe {
public:
    explicit TBitSource(const Bytes& bytes) : FStream(bytes) {
        StartEntry(&FStream, nullptr, static_cast<int32_t>(bytes.size()), 0);
        ResetDecoder(true);  // only the input position: nothing else of a solid state changes
        FillInput(true);
    }

private:
    TMemoryStream FStream;
};

int32_t BitsUsed(const TBitSource& source) {
    return source.InputPos() * 8 + source.BitOffset();
}

TEST(BitInputTest, TakesBitsMostSignificantFirst) {
    TBitSource source({0xA5, 0x3C, 0xF0, 0x0F, 0x81, 0x7E});
    EXPECT_EQ(source.InputEnd, 6);
    EXPECT_EQ(source.PeekBits(), 0xA53Cu);
    EXPECT_EQ(source.PeekBits(), 0xA53Cu) << "a look-ahead does not consume";
    struct ReadCase {
        int32_t count;
        uint32_t value;
        int32_t pos, offset;  // after the read
    };
    // 1010 0101 0011 1100 1111 0000 0000 1111 1000 0001 0111 1110
    const ReadCase cases[] = {
        {0, 0, 0, 0},    {1, 1, 0, 1},       {3, 0x2, 0, 4},   {4, 0x5, 1, 0},
        {7, 0x1E, 1, 7}, {16, 0x7807, 3, 7}, {9, 0x181, 5, 0}, {5, 0x0F, 5, 5},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(source.ReadBits(c.count), c.value);
        EXPECT_EQ(source.InputPos(), c.pos);
        EXPECT_EQ(source.BitOffset(), c.offset);
    }
    EXPECT_EQ(source.PeekBits() >> 13, 0x6u) << "the look-ahead starts at the bit offset";
    source.SkipBits(2);
    EXPECT_EQ(BitsUsed(source), 5 * 8 + 7);
}

TEST(BitInputTest, RefillCarriesTheUnreadBitsOver) {
    // Three buffers' worth of a counting pattern; read 13 bits at a time and refill where the
    // main loop would, then compare with the pattern.
    Bytes bytes(20000);
    for (size_t i = 0; i < bytes.size(); i++)
        bytes[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
    TBitSource source(bytes);
    EXPECT_EQ(source.InputEnd, InputBufferSize);
    size_t bit = 0;
    int32_t refills = 0;
    while (bit + 13 <= bytes.size() * 8) {
        if (source.InputPos() > 8162) {
            source.FillInput(false);
            refills++;
            EXPECT_LT(source.InputPos(), 32);
        }
        uint32_t expected = 0;
        for (int32_t i = 0; i < 13; i++, bit++)
            expected = (expected << 1) | ((bytes[bit / 8] >> (7 - bit % 8)) & 1);
        ASSERT_EQ(source.ReadBits(13), expected) << "at bit " << bit;
    }
    EXPECT_EQ(refills, 2);
    EXPECT_EQ(source.PackedLeft, 0);
}

TEST(BitInputTest, ARefillThatFindsNothingKeepsTheCarriedBytesAsInput) {
    // Exactly one buffer of packed data: the refill reads nothing more, and the 32 carried
    // bytes are still the entry's data.
    Bytes bytes(InputBufferSize, 0x55);
    TBitSource source(bytes);
    source.SkipBits(16);
    while (source.InputPos() < 8170)
        source.SkipBits(16);
    source.FillInput(false);
    EXPECT_EQ(source.InputPos(), 8170 - 8160);
    EXPECT_EQ(source.InputEnd, 32);
    EXPECT_EQ(source.PeekBits(), 0x5555u);
}

TEST(DecodeTableTest, BuildsLimitsStartsAndSymbolsOfACanonicalCode) {
    // source.Symbol 0..5 with lengths 2, 1, 4, 0, 3, 4: codes 1 = 0, 0 = 10, 4 = 110, 2 = 1110,
    // 5 = 1111 (counting upwards, shorter lengths first, then by symbol value).
    const uint8_t lengths[] = {2, 1, 4, 0, 3, 4};
    TDecodeTable table{};
    BuildDecodeTable(lengths, table, 6);
    EXPECT_EQ(table.SymbolCount, 6u);
    const uint32_t limits[16] = {0,      0x8000, 0xC000, 0xE000, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                                 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    const uint32_t starts[16] = {0, 0, 1, 2, 3, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5};
    for (int32_t length = 0; length < 16; length++) {
        SCOPED_TRACE(length);
        EXPECT_EQ(table.Limits[length], limits[length]);
        EXPECT_EQ(table.Starts[length], starts[length]);
    }
    const uint32_t symbols[] = {1, 0, 4, 2, 5};
    for (int32_t i = 0; i < 5; i++)
        EXPECT_EQ(table.Symbols[i], symbols[i]) << i;
}

struct DecodeCase {
    const char* what;
    std::vector<uint8_t> lengths;  // built into the table under test
    uint32_t code;                 // left-justified in 16 bits
    uint32_t symbol;
    int32_t bitsUsed;
};

TEST(DecodeTableTest, DecodesEachCodeAndConsumesItsLength) {
    const std::vector<uint8_t> mixed = {2, 1, 4, 0, 3, 4};
    std::vector<uint8_t> longest(20, 0);  // two codes of length 15 need 14 shorter ones
    for (int32_t i = 0; i < 14; i++)
        longest[i] = static_cast<uint8_t>(i + 1);
    longest[14] = 15;
    longest[15] = 15;
    std::vector<uint8_t> onlyA(MainSymbols, 0);
    onlyA['A'] = 1;
    const std::vector<uint8_t> overFull = {1, 1, 1};
    const DecodeCase cases[] = {
        {"length 1", mixed, 0x0000, 1, 1},
        {"length 2", mixed, 0x8000, 0, 2},
        {"length 3", mixed, 0xC000, 4, 3},
        {"length 4, first", mixed, 0xE000, 2, 4},
        {"length 4, second", mixed, 0xF000, 5, 4},
        {"bits after the code ignored", mixed, 0xDFFF, 4, 3},
        {"length 14", longest, 0xFFF8, 13, 14},
        {"length 15, first", longest, 0xFFFC, 14, 15},
        {"length 15, second", longest, 0xFFFE, 15, 15},
        {"the one code of an incomplete set", onlyA, 0x0000, 'A', 1},
        // A code beyond an incomplete set whose index passes SymbolCount decodes as Symbols[0],
        // with 15 bits used.
        {"beyond an incomplete set", onlyA, 0xFFFF, 'A', 15},
        // An over-full set: the limits reach their cap at once; the third code never decodes.
        {"over-full, first", overFull, 0x0000, 0, 1},
        {"over-full, second", overFull, 0xFFFF, 1, 1},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.what);
        TDecodeTable table{};
        BuildDecodeTable(c.lengths.data(), table, static_cast<int32_t>(c.lengths.size()));
        TBitSource source({static_cast<uint8_t>(c.code >> 8), static_cast<uint8_t>(c.code), 0});
        EXPECT_EQ(source.DecodeSymbol(table), c.symbol);
        EXPECT_EQ(BitsUsed(source), c.bitsUsed);
    }
}

TEST(DecodeTableTest, ACodeBeyondAnIncompleteSetDecodesToWhatAnEarlierTableLeft) {
    TDecodeTable table{};
    std::vector<uint8_t> all(MainSymbols, 9);
    BuildDecodeTable(all.data(), table, MainSymbols);  // Symbols[i] = i
    std::vector<uint8_t> onlyA(MainSymbols, 0);
    onlyA['A'] = 1;
    BuildDecodeTable(onlyA.data(), table, MainSymbols);
    EXPECT_EQ(table.Symbols[0], uint32_t('A'));
    EXPECT_EQ(table.Symbols[1], 1u) << "slots not written keep their values";

    // Code "1" then zeros: length 15, index Starts[15] + 0 = 1: the slot left from before.
    TBitSource source({0x80, 0x00, 0x00});
    EXPECT_EQ(source.DecodeSymbol(table), 1u);
    EXPECT_EQ(BitsUsed(source), 15);
}

TEST(DecodeTableTest, CanonicalCodesOfTheTestWriterDecode) {
    // Every symbol of a mixed-length main alphabet written with the test's canonical codes.
    std::vector<uint8_t> lengths(MainSymbols);
    for (size_t i = 0; i < lengths.size(); i++)
        lengths[i] = static_cast<uint8_t>(i < 128 ? 8 : i < 256 ? 9 : 11);
    TCanonicalCode code = MakeCanonicalCode(lengths);
    TBitWriter bits;
    for (uint32_t symbol = 0; symbol < MainSymbols; symbol++)
        code.Put(bits, symbol);
    bits.Put(0, 24);
    TDecodeTable table{};
    BuildDecodeTable(lengths.data(), table, MainSymbols);
    TBitSource source(bits.Bytes());
    for (uint32_t symbol = 0; symbol < MainSymbols; symbol++)
        ASSERT_EQ(source.DecodeSymbol(table), symbol);
}

}  // namespace
