// LZ mode symbol by symbol: literals, long matches over every length and distance slot, short
// matches, matches at recent distances, the repeat of the last match, and table switches. Each
// case is a short program whose packed bits the test writes itself.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "support/ArchiveBuilder.h"
#include "support/DecoderHarness.h"
#include "support/DecoderProgram.h"
#include "support/RandomCodes.h"

namespace {

using Bytes = std::vector<uint8_t>;
using TestArchive::Crc32;

class LzDecoderTest : public ::testing::Test {
protected:
    // Decodes `ops` as a non-solid entry that starts with a header of `lengths`, and compares
    // with the model, whose window starts zeroed like the decoder's after a reset.
    void ExpectProgram(const std::vector<TOp>& ops, const TLengths& lengths = UniformLzLengths()) {
        TPackedStreamWriter out;
        out.LzHeader(lengths);
        TWindowModel model;
        for (const TOp& op : ops) {
            WriteOp(out, op);
            model.Play(op);
        }
        TDecodeResult result = FDecoder.Run(out.Bytes(), Size(model.Output));
        EXPECT_TRUE(SameBytes(result.Bytes, model.Output));
        EXPECT_EQ(result.Crc, Crc32(model.Output));
    }

    // The same on a window full of a known pattern, so that every distance up to 0x100000
    // reads bytes that tell it apart: a solid entry after one that only set the tables.
    void ExpectProgramOnPattern(const std::vector<TOp>& ops) {
        TPackedStreamWriter header;
        header.LzHeader(UniformLzLengths());
        ASSERT_TRUE(FDecoder.Run(header.Bytes(), 0).Bytes.empty());
        uint8_t* window = FDecoder.Window();
        for (uint32_t i = 0; i < WindowSize; i++)
            window[i] = static_cast<uint8_t>((i * 2654435761u) >> 24);
        TWindowModel model(window);

        TPackedStreamWriter body = header;
        body.Bits = TBitWriter();
        for (const TOp& op : ops) {
            WriteOp(body, op);
            model.Play(op);
        }
        TDecodeResult result = FDecoder.Run(body.Bytes(), Size(model.Output), true);
        EXPECT_TRUE(SameBytes(result.Bytes, model.Output));
        EXPECT_EQ(result.Crc, Crc32(model.Output));
    }

    static int32_t Size(const Bytes& bytes) { return static_cast<int32_t>(bytes.size()); }

    TDecoderHarness FDecoder;
};

TEST_F(LzDecoderTest, LiteralsAndAnEmptyEntry) {
    ExpectProgram(Text("Lunar"));
    Bytes all;
    std::vector<TOp> ops;
    for (int32_t b = 0; b < 256; b++)
        ops.push_back(Lit(static_cast<uint8_t>(255 - b)));
    ExpectProgram(ops);

    // A non-solid entry of 0 bytes still reads its header, writes nothing and leaves the
    // checksum at its start value (the CRC of no data).
    TPackedStreamWriter out;
    out.LzHeader(UniformLzLengths());
    TDecodeResult result = FDecoder.Run(out.Bytes(), 0);
    EXPECT_TRUE(result.Bytes.empty());
    EXPECT_TRUE(result.WriteSizes.empty());
    EXPECT_EQ(FDecoder.Decoder().OutputCrc, 0xFFFFFFFFu);
}

struct LengthSlotCase {
    uint32_t slot;
    int32_t extraBits;
    uint32_t extra;
    uint32_t length;
};

// A fresh (non-solid) entry finds the window all zeros, however much of it the entries before
// wrote: a match reaching back past the entry's start reads zeros, never an earlier entry's
// bytes. Runs of 258 'A's at distance 1 fill the window up to `filled` bytes first.
TEST_F(LzDecoderTest, AFreshEntryReadsZerosWhateverEarlierEntriesLeft) {
    for (const uint32_t filled : {0x1000u, 0xF0000u, WindowSize + 0x1000u}) {
        SCOPED_TRACE(testing::Message() << "after an entry of " << filled << " bytes");
        TDecoderHarness decoder;
        TPackedStreamWriter first;
        first.LzHeader(UniformLzLengths());
        std::vector<TOp> fill = {Lit('A')};
        uint32_t produced = 1;
        for (; produced + 258 <= filled; produced += 258)
            fill.push_back(LongMatch(27, 31, 5, 0, 0, 0, 258, 1));
        for (; produced < filled; produced++)
            fill.push_back(Lit('A'));
        TWindowModel filler;
        for (const TOp& op : fill) {
            WriteOp(first, op);
            filler.Play(op);
        }
        ASSERT_EQ(decoder.Run(first.Bytes(), static_cast<int32_t>(filled)).Bytes.size(), filled);

        // Distance 0x10001 from the start reads window byte 0xEFFFF; 0x100000 reads byte 0.
        TPackedStreamWriter second;
        second.LzHeader(UniformLzLengths());
        TWindowModel model;
        for (const TOp& op : {LongMatch(0, 0, 0, 32, 0, 15, 4, 0x10001), Lit('Z'),
                              LongMatch(0, 0, 0, 47, 65535, 16, 5, 0x100000)}) {
            WriteOp(second, op);
            model.Play(op);
        }
        const TDecodeResult result = decoder.Run(second.Bytes(), Size(model.Output));
        EXPECT_TRUE(SameBytes(result.Bytes, model.Output));
        EXPECT_EQ(result.Bytes, (Bytes{0, 0, 0, 0, 'Z', 0, 0, 0, 0, 0}));
    }
}

TEST_F(LzDecoderTest, LongMatchesOverEveryLengthSlot) {
    const LengthSlotCase cases[] = {
        {0, 0, 0, 3},     {1, 0, 0, 4},     {2, 0, 0, 5},     {3, 0, 0, 6},     {4, 0, 0, 7},
        {5, 0, 0, 8},     {6, 0, 0, 9},     {7, 0, 0, 10},    {8, 1, 0, 11},    {8, 1, 1, 12},
        {9, 1, 1, 14},    {10, 1, 1, 16},   {11, 1, 1, 18},   {12, 2, 3, 22},   {13, 2, 3, 26},
        {14, 2, 3, 30},   {15, 2, 3, 34},   {16, 3, 7, 42},   {17, 3, 7, 50},   {18, 3, 7, 58},
        {19, 3, 7, 66},   {20, 4, 15, 82},  {21, 4, 15, 98},  {22, 4, 15, 114}, {23, 4, 15, 130},
        {24, 5, 0, 131},  {24, 5, 31, 162}, {25, 5, 31, 194}, {26, 5, 31, 226}, {27, 5, 0, 227},
        {27, 5, 31, 258},
    };
    for (const LengthSlotCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "slot " << c.slot << " extra " << c.extra);
        // Distance slot 5 with extra 1: distance 8, short enough to need no adjustment.
        ExpectProgramOnPattern(
            {LongMatch(c.slot, c.extra, c.extraBits, 5, 1, 1, c.length, 8), Lit('Z')});
    }
}

struct DistanceSlotCase {
    uint32_t slot;
    int32_t extraBits;
    uint32_t extra;
    uint32_t distance;
    uint32_t length;  // of length slot 0 (3), plus 1 from 0x2000 and 1 more from 0x40000
};

TEST_F(LzDecoderTest, LongMatchesOverEveryDistanceSlot) {
    const DistanceSlotCase cases[] = {
        {0, 0, 0, 1, 3},
        {1, 0, 0, 2, 3},
        {2, 0, 0, 3, 3},
        {3, 0, 0, 4, 3},
        {4, 1, 0, 5, 3},
        {4, 1, 1, 6, 3},
        {5, 1, 1, 8, 3},
        {6, 2, 3, 12, 3},
        {7, 2, 3, 16, 3},
        {8, 3, 7, 24, 3},
        {9, 3, 7, 32, 3},
        {10, 4, 15, 48, 3},
        {11, 4, 15, 64, 3},
        {12, 5, 31, 96, 3},
        {13, 5, 31, 128, 3},
        {14, 6, 63, 192, 3},
        {15, 6, 63, 256, 3},
        {16, 7, 127, 384, 3},
        {17, 7, 127, 512, 3},
        {18, 8, 255, 768, 3},
        {19, 8, 255, 1024, 3},
        {20, 9, 511, 1536, 3},
        {21, 9, 511, 2048, 3},
        {22, 10, 1023, 3072, 3},
        {23, 10, 1023, 4096, 3},
        {24, 11, 2047, 6144, 3},
        {25, 11, 2046, 0x1FFF, 3},
        {25, 11, 2047, 0x2000, 4},
        {26, 12, 4095, 12288, 4},
        {27, 12, 4095, 16384, 4},
        {28, 13, 8191, 24576, 4},
        {29, 13, 8191, 32768, 4},
        {30, 14, 16383, 49152, 4},
        {31, 14, 16383, 65536, 4},
        {32, 15, 32767, 98304, 4},
        {33, 15, 32767, 131072, 4},
        {34, 16, 65535, 196608, 4},
        {35, 16, 65534, 0x3FFFF, 4},
        {35, 16, 65535, 0x40000, 5},
        {36, 16, 0, 262145, 5},
        {36, 16, 65535, 327680, 5},
        {37, 16, 65535, 393216, 5},
        {38, 16, 65535, 458752, 5},
        {39, 16, 65535, 524288, 5},
        {40, 16, 65535, 589824, 5},
        {41, 16, 65535, 655360, 5},
        {42, 16, 65535, 720896, 5},
        {43, 16, 65535, 786432, 5},
        {44, 16, 65535, 851968, 5},
        {45, 16, 65535, 917504, 5},
        {46, 16, 65535, 983040, 5},
        {47, 16, 0, 983041, 5},
        {47, 16, 65535, 0x100000, 5},
    };
    for (const DistanceSlotCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "slot " << c.slot << " extra " << c.extra);
        ExpectProgramOnPattern(
            {LongMatch(0, 0, 0, c.slot, c.extra, c.extraBits, c.length, c.distance), Lit('Z')});
    }
}

TEST_F(LzDecoderTest, ShortMatchesOverEverySlot) {
    struct ShortCase {
        uint32_t slot;
        int32_t extraBits;
        uint32_t extra;
        uint32_t distance;
    };
    const ShortCase cases[] = {
        {0, 2, 0, 1},    {0, 2, 3, 4},   {1, 2, 0, 5},    {1, 2, 3, 8},
        {2, 3, 7, 16},   {3, 4, 15, 32}, {4, 5, 31, 64},  {5, 6, 63, 128},
        {6, 6, 63, 192}, {7, 6, 0, 193}, {7, 6, 63, 256},
    };
    for (const ShortCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "slot " << c.slot << " extra " << c.extra);
        ExpectProgramOnPattern({ShortMatch(c.slot, c.extra, c.extraBits, c.distance), Lit('Z')});
    }
}

// Long matches that leave four known distances in the history, oldest first.
std::vector<TOp> HistoryNear() {  // 0x100, 0x101, 0x2000, 0x40000
    return {LongMatch(0, 0, 0, 15, 63, 6, 3, 0x100), LongMatch(0, 0, 0, 16, 0, 7, 3, 0x101),
            LongMatch(0, 0, 0, 25, 2047, 11, 4, 0x2000),
            LongMatch(0, 0, 0, 35, 65535, 16, 5, 0x40000)};
}
std::vector<TOp> HistoryFar() {  // 0xFF, 0x1FFF, 0x3FFFF, 0x100000
    return {LongMatch(0, 0, 0, 15, 62, 6, 3, 0xFF), LongMatch(0, 0, 0, 25, 2046, 11, 3, 0x1FFF),
            LongMatch(0, 0, 0, 35, 65534, 16, 4, 0x3FFFF),
            LongMatch(0, 0, 0, 47, 65535, 16, 5, 0x100000)};
}

TEST_F(LzDecoderTest, MatchesAtRecentDistances) {
    struct RecentCase {
        const char* what;
        std::vector<TOp> ops;
    };
    const RecentCase cases[] = {
        // Length slot base + 2, then +1 from 0x101, +1 more from 0x2000, +1 more from 0x40000.
        {"257: the most recent, 0x40000",
         HistoryNear() + std::vector<TOp>{RecentMatch(1, 0, 0, 0, 5, 0x40000)}},
        {"258: 0x2000", HistoryNear() + std::vector<TOp>{RecentMatch(2, 0, 0, 0, 4, 0x2000)}},
        {"259: 0x101", HistoryNear() + std::vector<TOp>{RecentMatch(3, 0, 0, 0, 3, 0x101)}},
        {"260: 0x100", HistoryNear() + std::vector<TOp>{RecentMatch(4, 0, 0, 0, 2, 0x100)}},
        {"257: 0x100000, longest",
         HistoryFar() + std::vector<TOp>{RecentMatch(1, 27, 31, 5, 260, 0x100000)}},
        {"258: 0x3FFFF", HistoryFar() + std::vector<TOp>{RecentMatch(2, 8, 1, 1, 13, 0x3FFFF)}},
        {"259: 0x1FFF", HistoryFar() + std::vector<TOp>{RecentMatch(3, 12, 3, 2, 22, 0x1FFF)}},
        {"260: 0xFF", HistoryFar() + std::vector<TOp>{RecentMatch(4, 4, 0, 0, 6, 0xFF)}},
        // A match at a recent distance pushes that distance again.
        {"pushed again", HistoryNear() + std::vector<TOp>{RecentMatch(4, 0, 0, 0, 2, 0x100),
                                                          RecentMatch(1, 1, 0, 0, 3, 0x100),
                                                          RecentMatch(2, 1, 0, 0, 3, 0x100),
                                                          RecentMatch(4, 1, 0, 0, 6, 0x40000),
                                                          RecentMatch(3, 1, 0, 0, 3, 0x100)}},
        // Short matches push their distance too.
        {"after a short match",
         HistoryNear() + std::vector<TOp>{ShortMatch(3, 5, 4, 22), RecentMatch(1, 2, 0, 0, 4, 22),
                                          RecentMatch(2, 2, 0, 0, 4, 22)}},
    };
    for (const RecentCase& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectProgramOnPattern(c.ops + Text("Z"));
    }
}

TEST_F(LzDecoderTest, RepeatOfTheLastMatch) {
    struct RepeatCase {
        const char* what;
        std::vector<TOp> ops;
    };
    const RepeatCase cases[] = {
        {"after a long match", {LongMatch(5, 0, 0, 7, 2, 2, 8, 15), RepeatLast(8, 15)}},
        {"after a short match", {ShortMatch(2, 6, 3, 15), RepeatLast(2, 15)}},
        {"after a recent match, with its adjusted length",
         HistoryNear() + std::vector<TOp>{RecentMatch(2, 3, 0, 0, 7, 0x2000), RepeatLast(7, 0x2000),
                                          RepeatLast(7, 0x2000)}},
        {"pushes its distance",
         HistoryNear() + std::vector<TOp>{RepeatLast(5, 0x40000),
                                          RecentMatch(2, 0, 0, 0, 5, 0x40000),
                                          RecentMatch(4, 0, 0, 0, 4, 0x2000)}},
        {"after a table switch",
         {LongMatch(9, 1, 1, 10, 9, 4, 14, 42), SwitchTables(UniformLzLengths(10, 7, 8)),
          RepeatLast(14, 42)}},
    };
    for (const RepeatCase& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectProgramOnPattern(c.ops + Text("Z"));
    }
}

TEST_F(LzDecoderTest, AfterAResetTheHistoriesAreZero) {
    // The repeat of the last match copies 0 bytes at distance 0; recent distances are 0, which
    // copies the zeroed window onto itself; a distance beyond the bytes produced reads zeros.
    ExpectProgram({RepeatLast(0, 0), Lit('a')});
    ExpectProgram(Text("ab") + std::vector<TOp>{RecentMatch(4, 0, 0, 0, 2, 0), Lit('c')});
    ExpectProgram(Text("abcd") + std::vector<TOp>{ShortMatch(0, 0, 2, 1),  // fewer than four
                                                  RecentMatch(2, 3, 0, 0, 5, 0),
                                                  RecentMatch(1, 3, 0, 0, 5, 0),
                                                  RecentMatch(4, 0, 0, 0, 2, 1), Lit('e')});
    ExpectProgram(Text("a") + std::vector<TOp>{LongMatch(0, 0, 0, 15, 63, 6, 3, 256), Lit('b')});
}

TEST_F(LzDecoderTest, DistanceOneRepeatsThePreviousByte) {
    ExpectProgram(Text("xy") +
                  std::vector<TOp>{ShortMatch(0, 0, 2, 1), LongMatch(27, 31, 5, 0, 0, 0, 258, 1)});
    ExpectProgram(Text("abc") + std::vector<TOp>{LongMatch(10, 1, 1, 2, 0, 0, 16, 3)});
}

TEST_F(LzDecoderTest, TableSwitches) {
    TLengths second = UniformLzLengths(9, 6, 5);
    for (int32_t b = 0; b < 128; b++)
        second[b] = 8;
    TLengths third = second;  // sent relative to `second`: some sums pass 15 and wrap
    for (int32_t b = 'a'; b <= 'z'; b++)
        third[b] = 9;
    for (int32_t b = 128; b < 256; b++)
        third[b] = 10;
    third[TestMainSymbols + 3] = 4;  // distance slot 3, now shorter
    std::vector<TOp> ops = Text("before") + std::vector<TOp>{SwitchTables(second)} +
                           Text("after one") + std::vector<TOp>{ShortMatch(1, 1, 2, 6)} +
                           std::vector<TOp>{SwitchTables(third, true)} + Text("and two") +
                           std::vector<TOp>{LongMatch(1, 0, 0, 3, 0, 0, 4, 4)} +
                           std::vector<TOp>{SwitchTables(third, true), Lit(200)};
    ExpectProgram(ops);
}

TLengths RandomLzLengths(std::mt19937& random) {
    TLengths lengths = RandomCompleteLengths(TestMainSymbols, random);
    const TLengths dist = RandomCompleteLengths(TestDistSymbols, random);
    const TLengths repeat = RandomCompleteLengths(TestRepeatSymbols, random);
    lengths.insert(lengths.end(), dist.begin(), dist.end());
    lengths.insert(lengths.end(), repeat.begin(), repeat.end());
    return lengths;
}

uint32_t RandomBits(std::mt19937& random, int32_t bits) {
    return bits == 0 ? 0 : static_cast<uint32_t>(random()) & ((1u << bits) - 1);
}

TEST_F(LzDecoderTest, RandomTablesAndProgramsDecodeAsTheModelPlaysThem) {
    // Runs of literals of every length between matches of every slot at any distance, and a
    // table switch now and then.
    std::mt19937 random(20261213);
    for (int32_t trial = 0; trial < 24; trial++) {
        SCOPED_TRACE(trial);
        const TLengths first = RandomLzLengths(random);
        std::vector<TOp> ops;
        const int32_t count = 200 + static_cast<int32_t>(random() % 4000);
        for (int32_t i = 0; i < count; i++) {
            const uint32_t kind = random() % 16;
            if (kind < 9) {
                for (uint32_t run = 1 + random() % 7; run > 0; run--)
                    ops.push_back(Lit(static_cast<uint8_t>(random())));
            } else if (kind < 13) {
                const uint32_t slot = random() % LengthSlots;
                const uint32_t extra = RandomBits(random, LengthExtra[slot]);
                const uint32_t distSlot = random() % DistanceSlots;
                const uint32_t distExtra = RandomBits(random, DistanceExtra[distSlot]);
                const uint32_t distance = DistanceBase[distSlot] + 1 + distExtra;
                const uint32_t length = LengthBase[slot] + 3 + extra + (distance >= 0x2000) +
                                        (distance >= 0x40000);
                ops.push_back(LongMatch(slot, extra, LengthExtra[slot], distSlot, distExtra,
                                        DistanceExtra[distSlot], length, distance));
            } else if (kind < 15) {
                const uint32_t slot = random() % ShortSlots;
                const uint32_t extra = RandomBits(random, ShortDistExtra[slot]);
                ops.push_back(
                    ShortMatch(slot, extra, ShortDistExtra[slot], ShortDistBase[slot] + 1 + extra));
            } else {
                ops.push_back(SwitchTables(RandomLzLengths(random)));
            }
        }
        ExpectProgram(ops, first);
    }
}

TEST_F(LzDecoderTest, ADeltaHeaderAddsModulo16) {
    // Lengths 9 + 15 = 24 -> 8: a decoder that saturated or did not wrap would read 15.
    TLengths next = UniformLzLengths(9, 6, 5);
    next['Q'] = 8;
    next['R'] = 8;
    TPackedStreamWriter out;
    out.LzHeader(UniformLzLengths(9, 6, 5));
    out.Literal('P');
    out.Main.Put(out.Bits, 269);
    out.HeaderStart(false, true);
    std::vector<TLengthOp> ops(TestLzTableSize, TLengthOp{0});
    ops['Q'] = {15};
    ops['R'] = {15};
    out.PreCode(TLengths(TestPreSymbols, 5), ops);
    out.UseLzLengths(next);
    out.Literals("QRS");
    TDecodeResult result = FDecoder.Run(out.Bytes(), 4);
    EXPECT_TRUE(SameBytes(result.Bytes, {'P', 'Q', 'R', 'S'}));
    EXPECT_EQ(FDecoder.Decoder().PrevLengths[uint8_t('Q')], 8);
    EXPECT_EQ(FDecoder.Decoder().PrevLengths[uint8_t('S')], 9);
}

}  // namespace
