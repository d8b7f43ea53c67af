// Whole entries: solid entries going on from the state of the one before, tables handed over
// at the end of an entry, entries of 0 bytes and entries longer than the window, progress,
// and the input refills around the buffer's end.

#include <gtest/gtest.h>

#include <vector>

#include "ExtractHost.h"
#include "support/ArchiveBuilder.h"
#include "support/DecoderHarness.h"
#include "support/DecoderProgram.h"

namespace {

using Bytes = std::vector<uint8_t>;
using TestArchive::Crc32;

// Literals 0..127 get 8-bit codes, the rest of the main alphabet 9 or 10.
TLengths ByteLiteralLengths() {
    TLengths lengths = UniformLzLengths(10, 6, 5);
    for (size_t i = 0; i < 256; i++)
        lengths[i] = i < 128 ? 8 : 9;
    return lengths;
}

// A small header: only 'q' and 'r' have codes, of 1 bit; sent with runs of zeros.
void PutTinyHeader(TPackedStreamWriter& out) {
    out.HeaderStart(false, false);
    TLengths pre(TestPreSymbols, 0);
    pre[1] = 1;
    pre[18] = 1;
    out.PreCode(pre, {{18, 102}, {1}, {1}, {18, 127}, {18, 127}});
    TLengths lengths(TestLzTableSize, 0);
    lengths['q'] = 1;
    lengths['r'] = 1;
    out.UseLzLengths(lengths);
}

class LzEntryTest : public ::testing::Test {
protected:
    // The writer for the next entry of a solid archive: same codes, no bits yet.
    static TPackedStreamWriter Next(const TPackedStreamWriter& out) {
        TPackedStreamWriter next = out;
        next.Bits = TBitWriter();
        return next;
    }
    static int32_t Size(const Bytes& bytes) { return static_cast<int32_t>(bytes.size()); }

    TDecoderHarness FDecoder;
};

TEST_F(LzEntryTest, SolidEntriesGoOnFromTheStateOfTheEntryBefore) {
    TWindowModel model;
    auto play = [&model](TPackedStreamWriter& out, const std::vector<TOp>& ops) {
        size_t start = model.Output.size();
        for (const TOp& op : ops) {
            WriteOp(out, op);
            model.Play(op);
        }
        return Bytes(model.Output.begin() + start, model.Output.end());
    };

    TPackedStreamWriter first;
    first.LzHeader(UniformLzLengths());
    Bytes firstBytes =
        play(first, Text("solid state, ") + std::vector<TOp>{LongMatch(2, 0, 0, 9, 0, 3, 5, 25),
                                                             ShortMatch(0, 1, 2, 2)});
    TDecodeResult r1 = FDecoder.Run(first.Bytes(), Size(firstBytes));
    EXPECT_TRUE(SameBytes(r1.Bytes, firstBytes));

    // The window, the tables, the last match and the distance history carry over.
    TPackedStreamWriter second = Next(first);
    Bytes secondBytes =
        play(second, std::vector<TOp>{RepeatLast(2, 2), RecentMatch(3, 4, 0, 0, 6, 25),
                                      LongMatch(0, 0, 0, 10, 0, 4, 3, 33)} +
                         Text("!"));
    TDecodeResult r2 = FDecoder.Run(second.Bytes(), Size(secondBytes), true);
    EXPECT_TRUE(SameBytes(r2.Bytes, secondBytes));
    EXPECT_EQ(r2.Crc, Crc32(secondBytes));

    // An empty solid entry (no packed bytes at all) changes nothing.
    TDecodeResult r3 = FDecoder.Run({}, 0, true);
    EXPECT_TRUE(r3.Bytes.empty());
    EXPECT_EQ(r3.Crc, 0u);

    TPackedStreamWriter fourth = Next(second);
    Bytes fourthBytes =
        play(fourth, {RecentMatch(1, 0, 0, 0, 2, 33), LongMatch(1, 0, 0, 13, 0, 5, 4, 97)});
    TDecodeResult r4 = FDecoder.Run(fourth.Bytes(), Size(fourthBytes), true);
    EXPECT_TRUE(SameBytes(r4.Bytes, fourthBytes));

    // A non-solid entry starts afresh: the same matches now read the zeroed window.
    TPackedStreamWriter fresh;
    fresh.LzHeader(UniformLzLengths());
    fresh.Literal('a');
    WriteOp(fresh, LongMatch(1, 0, 0, 13, 0, 5, 4, 97));
    TDecodeResult r5 = FDecoder.Run(fresh.Bytes(), 5);
    EXPECT_TRUE(SameBytes(r5.Bytes, {'a', 0, 0, 0, 0}));
}

TEST_F(LzEntryTest, ATableSwitchAtTheEndOfAnEntryServesTheNextSolidEntry) {
    struct TrailCase {
        const char* what;
        int32_t ending;  // 0: switch, 1: another symbol, 2: a switch with < 5 bytes left
        bool taken;
    };
    const TrailCase cases[] = {
        {"a switch with enough input left is read", 0, true},
        {"another symbol is dropped", 1, false},
        {"with fewer than 5 bytes left nothing is read", 2, false},
    };
    for (const TrailCase& c : cases) {
        SCOPED_TRACE(c.what);
        TPackedStreamWriter first;
        first.LzHeader(UniformLzLengths(9, 6, 5));
        first.Literals("ab");
        TPackedStreamWriter next = Next(first);
        if (c.ending == 0) {
            first.Main.Put(first.Bits, 269);
            first.LzHeader(ByteLiteralLengths());
            next = Next(first);
        } else if (c.ending == 1) {
            first.Literal('x');
            first.Bits.PutBytes(Bytes(6, 0));
        } else {
            first.Main.Put(first.Bits, 269);  // 9 bits: the entry then has 2 bytes left
            first.Bits.Put(0xFF, 8);
        }
        EXPECT_TRUE(SameBytes(FDecoder.Run(first.Bytes(), 2).Bytes, {'a', 'b'}));
        next.Literals("cd");
        EXPECT_TRUE(SameBytes(FDecoder.Run(next.Bytes(), 2, true).Bytes, {'c', 'd'}));
        EXPECT_EQ(FDecoder.Decoder().PrevLengths[uint8_t('c')], c.taken ? 8 : 9);
    }
}

TEST_F(LzEntryTest, TablesAreHandedOverWhenTheLastRefillFindsNoMoreData) {
    // Packed data of exactly one buffer: the main loop refills once its position passes 8162,
    // which reads nothing more, and the entry's last literals and the table switch that ends
    // it lie in the 32 bytes carried over. The switch must still be read.
    TPackedStreamWriter first;
    first.LzHeader(ByteLiteralLengths());
    const size_t literalsEnd = 8176 * 8;
    ASSERT_LT(first.Bits.BitCount(), literalsEnd);
    int32_t count = 0;
    while (first.Bits.BitCount() + 8 <= literalsEnd) {
        first.Literal(static_cast<uint8_t>('A' + count % 26));
        count++;
    }
    first.Main.Put(first.Bits, 269);
    PutTinyHeader(first);
    ASSERT_LE(first.Bits.BitCount(), static_cast<size_t>(InputBufferSize) * 8);
    Bytes packed = first.Bytes();
    packed.resize(InputBufferSize, 0);
    TDecodeResult r1 = FDecoder.Run(packed, count);
    ASSERT_EQ(Size(r1.Bytes), count);
    EXPECT_EQ(r1.Bytes.back(), 'A' + (count - 1) % 26);

    TPackedStreamWriter second = Next(first);
    second.Literals("qrrq");
    EXPECT_TRUE(SameBytes(FDecoder.Run(second.Bytes(), 4, true).Bytes, {'q', 'r', 'r', 'q'}));
}

TEST_F(LzEntryTest, AnEntryLongerThanTheWindowIsWrittenInFewLargePieces) {
    std::vector<TOp> ops;
    for (int32_t i = 0; i < 300; i++)
        ops.push_back(Lit(static_cast<uint8_t>(i * 37 + (i >> 3))));
    // Length 258 at distance 257, again and again: the copies cross the window's end too.
    while (ops.size() < 300 + 4263)
        ops.push_back(LongMatch(27, 31, 5, 16, 0, 7, 258, 257));
    ops = ops + Text("end");
    TPackedStreamWriter out;
    out.LzHeader(UniformLzLengths());
    TWindowModel model;
    for (const TOp& op : ops) {
        WriteOp(out, op);
        model.Play(op);
    }
    ASSERT_GT(model.Output.size(), WindowSize + 50000);
    TDecodeResult result = FDecoder.Run(out.Bytes(), Size(model.Output));
    EXPECT_TRUE(SameBytes(result.Bytes, model.Output));
    EXPECT_EQ(result.Crc, Crc32(model.Output));
    ASSERT_GE(result.WriteSizes.size(), 2u);
    EXPECT_LE(result.WriteSizes.size(), 3u);
    EXPECT_GT(result.WriteSizes[0], static_cast<int32_t>(WindowSize) - 600);
}

TEST_F(LzEntryTest, ProgressIsReportedWhenTheRemainingCountHasItsLow12BitsAtZero) {
    class TProgressHost : public TExtractHost {
    public:
        void OnProgress(int64_t done, int64_t total) override { Reports.push_back({done, total}); }
        std::vector<std::pair<int64_t, int64_t>> Reports;
    } host;
    FDecoder.Decoder().Host = &host;
    TPackedStreamWriter out;
    out.LzHeader(UniformLzLengths());
    for (int32_t i = 0; i < 10000; i++)
        out.Literal(static_cast<uint8_t>(i));
    TDecodeResult result = FDecoder.Run(out.Bytes(), 10000);
    FDecoder.Decoder().Host = nullptr;
    const auto& reports = host.Reports;
    EXPECT_EQ(result.Bytes.size(), 10000u);
    // The count goes down from 9999: it is 8192, 4096 and 0 before three of the literals.
    const std::vector<std::pair<int64_t, int64_t>> expected = {
        {1808, 10000}, {5904, 10000}, {10000, 10000}};
    EXPECT_EQ(reports, expected);
}

TEST_F(LzEntryTest, LiteralsOfMixedLengthsAcrossManyRefills) {
    TPackedStreamWriter out;
    out.LzHeader(ByteLiteralLengths());
    Bytes expected;
    uint32_t seed = 12345;
    for (int32_t i = 0; i < 30000; i++) {
        seed = seed * 1103515245 + 12345;
        expected.push_back(static_cast<uint8_t>(seed >> 23));
        out.Literal(expected.back());
    }
    ASSERT_GT(out.Bytes().size(), 3u * InputBufferSize);
    TDecodeResult result = FDecoder.Run(out.Bytes(), Size(expected));
    EXPECT_TRUE(SameBytes(result.Bytes, expected));
    EXPECT_EQ(result.PackedLeft, 0);
}

TEST_F(LzEntryTest, TableHeadersAroundTheRefillThresholds) {
    // A switch whose header starts at every byte position from a little before the main loop's
    // threshold to past the end of the first buffer, so that the header's own refill and the
    // one between code lengths fall at every point of it.
    TPackedStreamWriter start;
    start.LzHeader(ByteLiteralLengths());
    const size_t headerBits = start.Bits.BitCount();
    for (size_t at = 8150; at <= 8200; at++) {
        SCOPED_TRACE(at);
        TPackedStreamWriter out = start;
        Bytes expected;
        while (out.Bits.BitCount() + 8 <= at * 8 + headerBits % 8) {
            expected.push_back(static_cast<uint8_t>('a' + expected.size() % 26));
            out.Literal(expected.back());
        }
        out.Main.Put(out.Bits, 269);
        out.LzHeader(UniformLzLengths(9, 6, 5));
        for (int32_t i = 0; i < 40; i++) {
            expected.push_back(static_cast<uint8_t>(200 + i));
            out.Literal(expected.back());
        }
        TDecodeResult result = FDecoder.Run(out.Bytes(), Size(expected));
        ASSERT_TRUE(SameBytes(result.Bytes, expected));
    }
}

}  // namespace
