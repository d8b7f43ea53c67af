// Table headers: the code-length alphabet with its runs (16 repeats the last length, 17 and 18
// write zeros), runs cut at the size of the table, lengths sent relative to the previous ones.
// Each case checks the lengths the decoder keeps and decodes data with codes made from them.

#include <gtest/gtest.h>

#include <vector>

#include "support/DecoderHarness.h"
#include "support/PackedStreamWriter.h"

namespace {

using Bytes = std::vector<uint8_t>;

// `count` times the same code-length symbol.
std::vector<TLengthOp> Times(size_t count, TLengthOp op) {
    return std::vector<TLengthOp>(count, op);
}
std::vector<TLengthOp> operator+(std::vector<TLengthOp> a, const std::vector<TLengthOp>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// Lengths as runs of (count, length).
TLengths Runs(const std::vector<std::pair<size_t, uint8_t>>& runs) {
    TLengths lengths;
    for (const auto& [count, length] : runs)
        lengths.insert(lengths.end(), count, length);
    return lengths;
}

struct HeaderCase {
    const char* what;
    std::vector<TLengthOp> ops;
    TLengths expected;  // the whole table, LZ (374) or one multimedia channel (257)
    bool multimedia = false;
};

class CodeLengthsTest : public ::testing::Test {
protected:
    // A non-solid entry: a header from `ops`, then two symbols with codes from `expected`.
    void Expect(const HeaderCase& c) {
        TPackedStreamWriter out;
        out.HeaderStart(c.multimedia, false);
        out.PreCode(TLengths(TestPreSymbols, 5), c.ops);
        Bytes expectedBytes;
        if (c.multimedia) {
            out.UseAudioLengths(1, c.expected);
            out.Audio[0].Put(out.Bits, 0x10);  // the first byte of a channel is 0 - delta
            out.Audio[0].Put(out.Bits, 0x20);
            expectedBytes = {0xF0, 0xD0};
        } else {
            out.UseLzLengths(c.expected);
            const uint8_t first = Symbols(c.expected)[0];
            const uint8_t last = Symbols(c.expected).back();
            out.Literal(first);
            out.Literal(last);
            expectedBytes = {first, last};
        }
        TDecodeResult result = FDecoder.Run(out.Bytes(), 2);
        EXPECT_TRUE(SameBytes(result.Bytes, expectedBytes));
        TLengths kept(FDecoder.Decoder().PrevLengths,
                      FDecoder.Decoder().PrevLengths + TestMaxTableSize);
        TLengths expected = c.expected;
        expected.resize(TestMaxTableSize, 0);  // the decoder's choice: zeros past the table
        for (size_t i = 0; i < expected.size(); i++)
            ASSERT_EQ(kept[i], expected[i]) << "length " << i;
    }
    // Literals that have a code.
    static std::vector<uint8_t> Symbols(const TLengths& lengths) {
        std::vector<uint8_t> symbols;
        for (size_t i = 0; i < 256; i++) {
            if (lengths[i] != 0)
                symbols.push_back(static_cast<uint8_t>(i));
        }
        return symbols;
    }

    TDecoderHarness FDecoder;
};

TEST_F(CodeLengthsTest, RunsOfTheCodeLengthAlphabet) {
    const TLengthOp l8{8}, l9{9}, l5{5};
    const HeaderCase cases[] = {
        {"16 at the first position repeats 0",
         std::vector<TLengthOp>{{16, 0}} + Times(253, l8) + std::vector<TLengthOp>{{18, 107}},
         Runs({{3, 0}, {253, 8}, {118, 0}})},
        {"16 repeats the last length 3 + 2 bits times, 17 writes 3 + 3 bits zeros",
         std::vector<TLengthOp>{l8, {16, 3}, {17, 7}, {18, 127}} + Times(101, l8) +
             std::vector<TLengthOp>{{18, 107}},
         Runs({{7, 8}, {148, 0}, {101, 8}, {118, 0}})},
        {"shortest runs",
         Times(5, l9) + std::vector<TLengthOp>{{16, 0}, {17, 0}} + Times(245, l9) +
             std::vector<TLengthOp>{{18, 0}, {18, 96}},
         Runs({{8, 9}, {3, 0}, {245, 9}, {118, 0}})},
        {"18 writes 11 + 7 bits zeros",
         std::vector<TLengthOp>{{18, 0}} + Times(245, l8) + std::vector<TLengthOp>{{18, 107}},
         Runs({{11, 0}, {245, 8}, {118, 0}})},
        {"18 cut at the table size", Times(256, l8) + std::vector<TLengthOp>{{18, 127}},
         Runs({{256, 8}, {118, 0}})},
        {"16 cut at the table size",
         Times(256, l8) + std::vector<TLengthOp>{{18, 103}, l5, {16, 3}},
         Runs({{256, 8}, {114, 0}, {4, 5}})},
        {"17 cut at the table size", Times(256, l8) + std::vector<TLengthOp>{{18, 105}, {17, 7}},
         Runs({{256, 8}, {118, 0}})},
        {"multimedia: 257 lengths, the run cut after the first",
         Times(256, l8) + std::vector<TLengthOp>{{18, 127}}, Runs({{256, 8}, {1, 0}}), true},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.what);
        Expect(c);
    }
}

TEST_F(CodeLengthsTest, ADeltaHeaderAddsToThePreviousLengthsButRunsRepeatNewOnes) {
    // An entry whose header sets every length to 9; the header under test follows in a solid
    // entry, with bit 14: 15 turns 9 into 8, a run of 16 repeats that 8 (not 9 + anything),
    // 0 keeps 9, and 17 writes real zeros.
    TPackedStreamWriter first;
    first.LzHeader(TLengths(TestLzTableSize, 9));
    ASSERT_TRUE(FDecoder.Run(first.Bytes(), 0).Bytes.empty());

    const HeaderCase c = {
        "delta",
        std::vector<TLengthOp>{{15}, {16, 0}, {17, 1}} + Times(TestLzTableSize - 8, TLengthOp{0}),
        Runs({{4, 8}, {4, 0}, {TestLzTableSize - 8, 9}})};
    TPackedStreamWriter out = first;
    out.Bits = TBitWriter();
    out.Main.Put(out.Bits, 269);
    out.HeaderStart(false, true);
    out.PreCode(TLengths(TestPreSymbols, 5), c.ops);
    out.UseLzLengths(c.expected);
    out.Literal(3);
    out.Literal('z');
    TDecodeResult result = FDecoder.Run(out.Bytes(), 2, true);
    EXPECT_TRUE(SameBytes(result.Bytes, {3, 'z'}));
    for (size_t i = 0; i < c.expected.size(); i++)
        ASSERT_EQ(FDecoder.Decoder().PrevLengths[i], c.expected[i]) << "length " << i;
}

}  // namespace
