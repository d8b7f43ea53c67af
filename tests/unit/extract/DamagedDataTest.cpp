// Damaged packed data: the decoder must end, stay inside its buffers and never produce more
// than the entry's size; the wrong checksum then tells the extraction run.

#include <gtest/gtest.h>

#include <vector>

#include "support/ArchiveBuilder.h"
#include "support/DecoderHarness.h"
#include "support/DecoderProgram.h"

namespace {

using Bytes = std::vector<uint8_t>;
using TestArchive::Crc32;

class DamagedDataTest : public ::testing::Test {
protected:
    TDecoderHarness FDecoder;
};

// Each step of a pseudo-random generator, for data that is the same on every run.
uint32_t NextRandom(uint32_t& state) {
    state = state * 1664525 + 1013904223;
    return state >> 8;
}

TEST_F(DamagedDataTest, AMatchPastTheEndOfTheEntryIsCutThere) {
    TPackedStreamWriter out;
    out.LzHeader(UniformLzLengths());
    out.Literals("abc");
    WriteOp(out, LongMatch(7, 0, 0, 2, 0, 0, 10, 3));  // 10 bytes, 2 of which fit
    TDecodeResult first = FDecoder.Run(out.Bytes(), 5);
    EXPECT_TRUE(SameBytes(first.Bytes, {'a', 'b', 'c', 'a', 'b'}));

    // The next solid entry goes on right after the last byte written.
    TPackedStreamWriter next = out;
    next.Bits = TBitWriter();
    next.Literal('Z');
    WriteOp(next, ShortMatch(0, 1, 2, 2));
    EXPECT_TRUE(SameBytes(FDecoder.Run(next.Bytes(), 3, true).Bytes, {'Z', 'b', 'Z'}));
}

TEST_F(DamagedDataTest, TruncatedDataEndsTheEntryShort) {
    TPackedStreamWriter out;
    out.LzHeader(UniformLzLengths());
    TWindowModel model;
    uint32_t seed = 7;
    for (int32_t i = 0; i < 3000; i++) {
        TOp op = NextRandom(seed) % 4 == 0 ? ShortMatch(2, 5, 3, 14) : Lit(NextRandom(seed) & 0xFF);
        WriteOp(out, op);
        model.Play(op);
    }
    const Bytes packed = out.Bytes();
    const int32_t size = static_cast<int32_t>(model.Output.size());
    ASSERT_TRUE(SameBytes(FDecoder.Run(packed, size).Bytes, model.Output));
    for (size_t cut : {size_t(0), size_t(1), size_t(5), size_t(50), size_t(300), size_t(1000),
                       packed.size() / 2, packed.size() - 3}) {
        SCOPED_TRACE(cut);
        TDecodeResult result = FDecoder.Run(Bytes(packed.begin(), packed.begin() + cut), size);
        EXPECT_LT(result.Bytes.size(), model.Output.size());
        EXPECT_NE(result.Crc, Crc32(model.Output));
    }
}

TEST_F(DamagedDataTest, HeadersDecodedFromExhaustedInputDoNotLoopForever) {
    // The main code has 269 (a new table header) as its first symbol. A header read from zero
    // bytes gives no code at all, so every later symbol decodes as that first symbol again:
    // header after header, none producing a byte. Once the data is used up the entry ends.
    TLengths lengths(TestLzTableSize, 0);
    lengths[269] = 1;
    lengths['a'] = 2;
    lengths['b'] = 2;
    TPackedStreamWriter out;
    out.LzHeader(lengths);
    out.Literal('a');
    out.Main.Put(out.Bits, 269);
    out.Bits.PutBytes(Bytes(20000, 0));  // past two refills: the buffer holds only zeros
    TDecodeResult result = FDecoder.Run(out.Bytes(), 10);
    EXPECT_TRUE(SameBytes(result.Bytes, {'a'}));
    EXPECT_EQ(result.PackedLeft, 0);
}

TEST_F(DamagedDataTest, RandomBytesNeverGiveMoreThanTheEntrySize) {
    uint32_t seed = 2026;
    for (int32_t round = 0; round < 300; round++) {
        SCOPED_TRACE(round);
        Bytes packed(NextRandom(seed) % 12000);
        for (uint8_t& byte : packed)
            byte = static_cast<uint8_t>(NextRandom(seed));
        if (round % 3 == 1 && packed.size() > 4) {
            packed[0] |= 0x80;  // multimedia mode
        }
        int32_t size = static_cast<int32_t>(NextRandom(seed) % 60000);
        bool solid = round % 5 == 4;
        TDecodeResult result = FDecoder.Run(packed, size, solid);
        ASSERT_LE(result.Bytes.size(), static_cast<size_t>(size));
    }
}

TEST_F(DamagedDataTest, AnEntryWithoutPackedData) {
    for (bool solid : {false, true}) {
        SCOPED_TRACE(solid);
        TDecodeResult result = FDecoder.Run({}, 5000, solid);
        EXPECT_LE(result.Bytes.size(), 5000u);
        EXPECT_EQ(result.PackedLeft, 0);
    }
}

}  // namespace
