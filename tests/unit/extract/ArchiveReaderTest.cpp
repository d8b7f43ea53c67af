/*
 * Tests the reader of archive blocks. It checks both checksums, the search for the archive marker
 * at the start or behind a stub, the old format, and the block walk. ReaderTest serves a byte
 * vector through a memory stream and builds a reader over it, which reports messages to a host
 * that records them. Each FindNextBlock call reads from the stream's current position. Between
 * calls the tests seek to NextBlockOffset, as a run does, so one call returns one block. The
 * return value is the header size: 32 plus the name length, for example 37 for "a.txt" and 32 for
 * an unnamed sub block.
 */
#include <gtest/gtest.h>

#include <memory>

#include "ArchiveReader.h"
#include "ExtractHost.h"
#include "Streams.h"
#include "support/ArchiveBuilder.h"
#include "support/MemoryStream.h"

namespace {

using TestArchive::Bytes;
using TestArchive::TBuilder;

// Serves `bytes` through a stream, with a reader over it that reports its messages to a
// recording host.
class ReaderTest : public ::testing::Test {
protected:
    // Collects every message the reader reports, in order, so a test can compare the whole list.
    class TErrorHost : public TExtractHost {
    public:
        void OnErrorMessage(const std::string& text) override { Errors.push_back(text); }
        std::vector<std::string> Errors;
    };

    // The reader is dropped before the stream it was built over.
    void TearDown() override {
        FReader.reset();
        FStream.reset();
    }
    // The old reader goes first, because it refers to the stream that is about to be replaced.
    void Serve(const Bytes& bytes) {
        FReader.reset();
        FBytes = bytes;
        FStream = std::make_unique<TMemoryStream>(FBytes);
        FReader = std::make_unique<TArchiveReader>(*FStream, &FHost);
    }
    // Reads the header and passes over the rest of the main header, as a run does.
    bool Start() { return FReader->Open(); }
    TArchiveReader& R() { return *FReader; }

    Bytes FBytes;
    TErrorHost FHost;
    // Bound to FHost when the fixture is built, so it always shows the messages of the current
    // reader.
    std::vector<std::string>& FErrors = FHost.Errors;
    std::unique_ptr<TMemoryStream> FStream;
    std::unique_ptr<TArchiveReader> FReader;
};

// 0xCBF43926 is the standard CRC-32 check value for "123456789", found by inverting the register.
// UpdateChecksum gives the rotating sum for FormatOld and CRC-32 for FormatRar20. A count of zero,
// or a negative count, leaves the register unchanged.
TEST(ChecksumTest, KnownVectors) {
    EXPECT_EQ(UpdateRotatingSum(0, "abc", 3), 0x0556);
    EXPECT_EQ(UpdateCrc32(0xFFFFFFFF, "abc", 3), 0xCADBBE3Du);
    EXPECT_EQ(~UpdateCrc32(0xFFFFFFFF, "123456789", 9), 0xCBF43926u);
    EXPECT_EQ(UpdateChecksum(0, "abc", 3, FormatOld), 0x0556u);
    EXPECT_EQ(UpdateChecksum(0xFFFFFFFF, "abc", 3, FormatRar20), 0xCADBBE3Du);
    EXPECT_EQ(UpdateCrc32(0x1234, "abc", 0), 0x1234u);
    EXPECT_EQ(UpdateCrc32(0x1234, "abc", -1), 0x1234u);
}

TEST(ChecksumTest, WholeWordsAtATimeGiveWhatTheTableGivesByteByByte) {
    // Every length up to 300 (eight bytes at a time, 64 with the processor's carry-less
    // multiplication, and the tails of both) at every offset within 16 bytes, from a register
    // that has already run.
    uint8_t bytes[320];
    for (int32_t i = 0; i < 320; i++)
        bytes[i] = static_cast<uint8_t>(i * 37 + 11 + (i >> 5));
    for (int32_t offset = 0; offset < 16; offset++) {
        for (int32_t count = 0; count <= 300; count++) {
            SCOPED_TRACE(::testing::Message() << "offset " << offset << ", count " << count);
            uint32_t expected = 0x5A5A1234;
            for (int32_t i = 0; i < count; i++)
                expected = CrcTable[(expected ^ bytes[offset + i]) & 0xFF] ^ (expected >> 8);
            ASSERT_EQ(UpdateCrc32(0x5A5A1234, bytes + offset, count), expected);
        }
    }
    // A 1 MiB buffer checks long runs of the wide path against the same reference.
    std::vector<uint8_t> large(1 << 20);
    for (size_t i = 0; i < large.size(); i++)
        large[i] = static_cast<uint8_t>(i * 2654435761u >> 24);
    uint32_t expected = 0xFFFFFFFF;
    for (uint8_t byte : large)
        expected = CrcTable[(expected ^ byte) & 0xFF] ^ (expected >> 8);
    EXPECT_EQ(UpdateCrc32(0xFFFFFFFF, large.data(), static_cast<int32_t>(large.size())), expected);
}

// The prefix and marker case for one archive. `accepted` is what ReadArchiveHeader must return.
struct MarkerCase {
    const char* what;
    Bytes prefix;  // what stands before the archive proper
    char r;
    bool accepted;
    int32_t sfxOffset;  // -1: the marker is at the start
};

// The marker may begin with either case of 'r'. Behind a stub of 100 blanks, SfxOffset must be
// 100. Stray R bytes, and a full marker not followed by the 0x73 main header, must not stop the
// search.
TEST_F(ReaderTest, RecognisesTheMarkerAtTheStartOrBehindAStub) {
    Bytes stub(100, 0x20);
    Bytes stubWithFalseCandidates = stub;
    stubWithFalseCandidates[10] = 'R';  // an R that starts nothing
    stubWithFalseCandidates[20] = 'r';
    const Bytes marker = TBuilder().Marker('r');
    Bytes stubWithNo73 = stub;  // a full marker whose main header type is not 0x73
    std::copy(marker.begin(), marker.end(), stubWithNo73.begin() + 40);
    // The marker starts at byte 40, so byte 49 is the main header type.
    stubWithNo73[49] = 0x74;
    const MarkerCase cases[] = {
        {"lower-case marker at the start", {}, 'r', true, -1},
        {"upper-case marker at the start", {}, 'R', true, -1},
        {"behind a stub", stub, 'r', true, 100},
        {"behind false candidates", stubWithFalseCandidates, 'R', true, 100},
        {"a marker without 0x73 after it is skipped", stubWithNo73, 'r', true, 100},
    };
    for (const MarkerCase& c : cases) {
        SCOPED_TRACE(c.what);
        TBuilder archive;
        archive.Raw(c.prefix).Start(0, 0, false, c.r).File(TestArchive::Stored("a.txt", "hello"));
        Serve(archive.Result());
        ASSERT_EQ(R().ReadArchiveHeader(), c.accepted);
        EXPECT_EQ(R().ArchiveFormat, FormatRar20);
        EXPECT_EQ(R().MainFixedSize, 13);
        if (c.sfxOffset >= 0) {
            EXPECT_EQ(R().SfxOffset, c.sfxOffset);
        }
        // 37 is the 32-byte fixed header plus the five bytes of "a.txt".
        EXPECT_EQ(R().FindNextBlock(WantFileHeadersAndSubBlocks), 32 + 5);
        EXPECT_EQ(R().EntryName, "a.txt");
    }
}

// Each of these must be refused: no bytes; too few bytes; many bytes with no marker; a marker cut
// at the end; a marker whose main header is cut short; and the old mark with a lower-case r at the
// start.
TEST_F(ReaderTest, RejectsWhatIsNoArchive) {
    Bytes truncatedMarkerAtEnd(60, 0x20);
    const Bytes marker = TBuilder().Marker('r');
    truncatedMarkerAtEnd.insert(truncatedMarkerAtEnd.end(), marker.begin(), marker.begin() + 6);
    Bytes markerWithoutMainHeader = marker;  // at the start, but the main header is cut short
    markerWithoutMainHeader.insert(markerWithoutMainHeader.end(), {1, 2, 3});
    const Bytes cases[] = {
        {},
        {'r', 'a', 'r'},
        Bytes(5000, 'x'),
        truncatedMarkerAtEnd,
        markerWithoutMainHeader,
        {'r', 'E', '~', '^', 7, 0, 0, 0, 0, 0},  // the old mark needs an upper-case R at the start
    };
    for (const Bytes& bytes : cases) {
        SCOPED_TRACE(testing::Message() << bytes.size() << " bytes");
        Serve(bytes);
        EXPECT_FALSE(R().ReadArchiveHeader());
    }
}

// This is the old mark followed by a seven-byte main header. Its flags byte 0x7F is masked to its
// low six bits, which still mark the archive solid. The walk then finds no entries and reports
// nothing.
TEST_F(ReaderTest, OldFormatIsRecognisedButYieldsNoEntries) {
    Serve({'R', 'E', '~', '^', 7, 0, 0x3F | 0x40, 'x', 'y'});
    ASSERT_TRUE(R().ReadArchiveHeader());
    EXPECT_EQ(R().ArchiveFormat, FormatOld);
    EXPECT_EQ(R().MainFixedSize, 7);
    EXPECT_EQ(R().MainHeader.ArcFlags, 0x3F);  // only the low six bits count
    EXPECT_TRUE(R().SolidArchive);
    EXPECT_EQ(R().FindNextBlock(WantFileHeadersAndSubBlocks), 0);
    EXPECT_TRUE(FErrors.empty());
}

// Behind a stub, the old format is found only when the stub holds "RSFX" at bytes 28 to 31. With
// one byte of that mark changed, the same archive is refused.
TEST_F(ReaderTest, OldFormatBehindAStubNeedsTheModuleMark) {
    Bytes withMark(64, 0x20);
    withMark[28] = 'R', withMark[29] = 'S', withMark[30] = 'F', withMark[31] = 'X';
    const Bytes oldArchive = {'r', 'E', '~', '^', 7, 0, 0};  // either case of r in the scan
    withMark.insert(withMark.end(), oldArchive.begin(), oldArchive.end());
    Serve(withMark);
    ASSERT_TRUE(R().ReadArchiveHeader());
    EXPECT_EQ(R().ArchiveFormat, FormatOld);
    EXPECT_EQ(R().SfxOffset, 64);

    Bytes withoutMark = withMark;
    withoutMark[29] = 'X';
    Serve(withoutMark);
    EXPECT_FALSE(R().ReadArchiveHeader());
}

// Open still succeeds and reports "Broken header" once. The entry after it is found as usual.
TEST_F(ReaderTest, BrokenMainHeaderIsReportedAndTheArchiveStillWalked) {
    TBuilder archive;
    archive.Start(0, 0, true).File(TestArchive::Stored("a.txt", "abc"));
    Serve(archive.Result());
    ASSERT_TRUE(Start());
    EXPECT_EQ(FErrors, std::vector<std::string>{"Broken header"});
    EXPECT_GT(R().FindNextBlock(WantFileHeadersAndSubBlocks), 0);
    EXPECT_EQ(R().EntryName, "a.txt");
}

// After the last entry, NextBlockOffset is the archive's size. This shows that the longer main
// header was passed over exactly.
TEST_F(ReaderTest, LongerMainHeaderAndSolidFlag) {
    TBuilder archive;
    archive.Start(ArchiveIsSolid, 9).File(TestArchive::Stored("b.txt", "abc"));
    Serve(archive.Result());
    ASSERT_TRUE(Start());
    EXPECT_TRUE(R().SolidArchive);
    EXPECT_TRUE(FErrors.empty());
    EXPECT_EQ(R().FindNextBlock(WantFileHeadersAndSubBlocks), 32 + 5);
    EXPECT_EQ(R().EntryName, "b.txt");
    EXPECT_EQ(R().NextBlockOffset, static_cast<int32_t>(FBytes.size()));
}

// Unknown block types are passed over, together with their data when they carry it. A sub block is
// returned, with its data size in ExtraSize.
TEST_F(ReaderTest, WalksPastOtherBlocksAndStopsAtSubBlocks) {
    TBuilder archive;
    archive.Start()
        .File(TestArchive::Stored("one.txt", "first"))
        .Block(0x7A, 0x8000, {1, 2, 3}, Bytes(40, 0xAA))  // unknown type with data: passed over
        .Block(0x75, 0x0000, Bytes(30, 0), {})            // unknown type, no data
        .Block(BlockTypeSub, 0x8000, {}, Bytes(12, 0xBB))
        .File(TestArchive::Stored("two.txt", "second"));
    Serve(archive.Result());
    ASSERT_TRUE(Start());

    ASSERT_GT(R().FindNextBlock(WantFileHeadersAndSubBlocks), 0);
    EXPECT_EQ(R().EntryName, "one.txt");
    EXPECT_EQ(R().FileHeader.PackedSize, 5u);
    FStream->Seek(R().NextBlockOffset, 0);

    EXPECT_EQ(R().FindNextBlock(WantFileHeadersAndSubBlocks), 32);
    EXPECT_EQ(R().CurrentBlock.BlockType, BlockTypeSub);
    EXPECT_EQ(R().CurrentBlock.ExtraSize, 12u);
    FStream->Seek(R().NextBlockOffset, 0);

    ASSERT_GT(R().FindNextBlock(WantFileHeadersAndSubBlocks), 0);
    EXPECT_EQ(R().EntryName, "two.txt");
    FStream->Seek(R().NextBlockOffset, 0);
    EXPECT_EQ(R().FindNextBlock(WantFileHeadersAndSubBlocks), 0);
    EXPECT_TRUE(FErrors.empty());
}

// A wanted mask of 0 returns every block, unknown types included, in archive order. 0x74 is the
// type that File writes.
TEST_F(ReaderTest, WantedZeroReturnsEveryBlock) {
    TBuilder archive;
    archive.Start()
        .Block(0x7A, 0x8000, {}, Bytes(40, 0xAA))
        .Block(0x75, 0, Bytes(25, 0), {})  // shorter than 32: read into the next block
        .File(TestArchive::Stored("f.txt", "data"));
    Serve(archive.Result());
    ASSERT_TRUE(Start());
    std::vector<int> types;
    while (R().FindNextBlock(0) > 0) {
        types.push_back(R().CurrentBlock.BlockType);
        FStream->Seek(R().NextBlockOffset, 0);
    }
    EXPECT_EQ(types, (std::vector<int>{0x7A, 0x75, 0x74}));
}

// The reader reports 0 and sets Damage to ResultBrokenFileHeader, but the name has already been
// read into EntryName.
TEST_F(ReaderTest, HeaderBytesBeyondTheNameFailTheChecksum) {
    TestArchive::TEntry entry = TestArchive::Stored("x.txt", "abc");
    entry.ExtraHeaderBytes = {0, 0, 0, 0};
    TBuilder archive;
    archive.Start().File(entry);
    Serve(archive.Result());
    ASSERT_TRUE(Start());
    EXPECT_EQ(R().FindNextBlock(WantFileHeadersAndSubBlocks), 0);
    EXPECT_EQ(R().Damage, ResultBrokenFileHeader);
    EXPECT_EQ(R().EntryName, "x.txt");
}

// Forty bytes fewer cut into the entry's 100 bytes of data. The next call meets the end of the
// stream and reports "Unexpected end of file" once.
TEST_F(ReaderTest, TruncatedArchiveReportsUnexpectedEnd) {
    TBuilder archive;
    archive.Start().File(TestArchive::Stored("cut.txt", std::string(100, 'z')));
    Bytes bytes = archive.Result();
    bytes.resize(bytes.size() - 40);
    Serve(bytes);
    ASSERT_TRUE(Start());
    ASSERT_GT(R().FindNextBlock(WantFileHeadersAndSubBlocks), 0);
    FStream->Seek(0, 2);  // the entry's data was read up to the end of the archive
    EXPECT_EQ(R().FindNextBlock(WantFileHeadersAndSubBlocks), 0);
    EXPECT_EQ(FErrors, std::vector<std::string>{"Unexpected end of file"});
}

// Each case writes a raw block: two checksum bytes, type 0x7A, flags 0x8000 stored low byte first,
// the header size, and the packed size, padded to 60 bytes. In each case the walk ends with 0
// rather than seeking to an impossible offset.
TEST_F(ReaderTest, ImpossibleSizesEndTheWalk) {
    struct SizeCase {
        const char* what;
        uint16_t headerSize;
        uint32_t packedSize;
    };
    // The header sizes are 6, below the seven-byte prefix; 40 + 0x7FFFFFF0, which passes 2 GiB;
    // and 0xFFFFFFD0, which is -48 when read as a signed 32-bit value.
    const SizeCase cases[] = {
        {"header shorter than its prefix", 6, 0},
        {"offset past 2 GiB", 40, 0x7FFFFFF0},
        {"negative packed size", 40, 0xFFFFFFD0},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.what);
        TBuilder archive;
        archive.Start();
        Bytes block = {0,
                       0,
                       0x7A,
                       0x00,
                       0x80,
                       static_cast<uint8_t>(c.headerSize),
                       static_cast<uint8_t>(c.headerSize >> 8)};
        for (int i = 0; i < 4; i++)
            block.push_back(static_cast<uint8_t>(c.packedSize >> (8 * i)));
        block.resize(60, 0);
        archive.Raw(block);
        Serve(archive.Result());
        ASSERT_TRUE(Start());
        EXPECT_EQ(R().FindNextBlock(0), 0);
    }
}

// The archive comes from a fixture file rather than from the builder. Every entry must need
// version 20, the walk must end with Damage Ok, and no message may be reported.
TEST_F(ReaderTest, ReadsTheIndependentFixtureHeaders) {
    // c25 is a solid archive of six entries, each carrying the solid flag after the first.
    Bytes bytes =
        TestArchive::ReadFileBytes(LT_FIXTURE_DIR "/independent-rar20/c25_solid_basic.rar");
    ASSERT_FALSE(bytes.empty());
    Serve(bytes);
    ASSERT_TRUE(Start());
    EXPECT_TRUE(R().SolidArchive);
    std::vector<std::string> names;
    while (R().FindNextBlock(WantFileHeadersAndSubBlocks) > 0) {
        names.push_back(R().EntryName);
        EXPECT_EQ(R().FileHeader.NeededVersion, 20);
        FStream->Seek(R().NextBlockOffset, 0);
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{"s1.txt", "s2_repeat_first.txt", "s3_empty.txt",
                                        "s4_one.txt", "s5_rep_start.txt", "s6_switch_first.txt"}));
    EXPECT_EQ(R().Damage, ResultOk);
    EXPECT_TRUE(FErrors.empty());
}

}  // namespace
