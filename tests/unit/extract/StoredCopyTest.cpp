// Stored entries, and the two doors of every entry: packed bytes in (ReadPacked) and unpacked
// bytes out with the checksum (WriteUnpacked), with the driver's flags for entries that are
// decoded but not written.

#include <gtest/gtest.h>

#include <vector>

#include "support/ArchiveBuilder.h"
#include "support/DecoderHarness.h"
#include "support/PackedStreamWriter.h"

namespace {

using Bytes = std::vector<uint8_t>;
using TestArchive::Crc32;

Bytes Pattern(size_t size) {
    Bytes bytes(size);
    for (size_t i = 0; i < size; i++)
        bytes[i] = static_cast<uint8_t>(i * 13 + (i >> 9));
    return bytes;
}

// The per-entry state as the driver sets it, over two memory streams.
class EntryStreams {
public:
    explicit EntryStreams(const Bytes& packed, int32_t unpackedSize) : FSource(packed) {
        BuildCrcTable();
        ArchiveFormat = FormatRar20;
        PackedSource = &FSource;
        UnpackedSink = &FSink;
        PackedLeft = static_cast<int32_t>(packed.size());
        UnpackedLeft = unpackedSize;
        OutputCrc = 0xFFFFFFFF;
        SkipOutputCrc = false;
        DiscardOutput = false;
    }
    ~EntryStreams() {
        PackedSource = nullptr;
        UnpackedSink = nullptr;
        SkipOutputCrc = false;
        DiscardOutput = false;
        ArchiveFormat = FormatRar20;
    }
    EntryStreams(const EntryStreams&) = delete;
    EntryStreams& operator=(const EntryStreams&) = delete;

    TMemoryStream& Sink() { return FSink; }

private:
    TMemoryStream FSource;
    TMemoryStream FSink;
};

class StoredCopyTest : public ::testing::Test {
protected:
    void SetUp() override { WorkBuffer = FBuffer.data(); }
    void TearDown() override { WorkBuffer = nullptr; }

    Bytes FBuffer = Bytes(WindowSize);
};

TEST_F(StoredCopyTest, WritesExactlyTheUnpackedSize) {
    struct StoredCase {
        int32_t packed;
        int32_t unpacked;
        std::vector<int32_t> writes;
    };
    const StoredCase cases[] = {
        {40000, 40000, {0x7F00, 40000 - 0x7F00}},
        {40000, 33000, {0x7F00, 33000 - 0x7F00}},  // the rest is read and dropped
        {40000, 0x7F00, {0x7F00}},
        {100, 0, {}},
        {0, 0, {}},
        {100, 200, {100}},  // packed data ends first
        {3 * 0x7F00, 3 * 0x7F00, {0x7F00, 0x7F00, 0x7F00}},
    };
    for (const StoredCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.packed << " packed, " << c.unpacked << " unpacked");
        Bytes packed = Pattern(static_cast<size_t>(c.packed));
        EntryStreams entry(packed, c.unpacked);
        CopyStored();
        size_t written = std::min(packed.size(), static_cast<size_t>(c.unpacked));
        Bytes expected(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(written));
        EXPECT_TRUE(SameBytes(entry.Sink().Data(), expected));
        EXPECT_EQ(entry.Sink().WriteSizes(), c.writes);
        EXPECT_EQ(~OutputCrc, Crc32(expected));
        EXPECT_EQ(PackedLeft, 0);
    }
}

TEST_F(StoredCopyTest, AFailingWriteLeavesTheChecksumOfWhatWasWritten) {
    Bytes packed = Pattern(40000);
    EntryStreams entry(packed, 40000);
    entry.Sink().SetFailWrites(true);
    CopyStored();
    EXPECT_TRUE(entry.Sink().Data().empty());
    EXPECT_EQ(entry.Sink().WriteSizes().size(), 2u);
    EXPECT_EQ(OutputCrc, 0xFFFFFFFFu) << "nothing was written, so nothing was checksummed";
    EXPECT_EQ(PackedLeft, 0);
}

TEST_F(StoredCopyTest, OldArchivesUseTheRotatingSum) {
    EntryStreams entry({'a', 'b', 'c'}, 3);
    ArchiveFormat = FormatOld;
    OutputCrc = 0;
    CopyStored();
    EXPECT_EQ(OutputCrc, 0x0556u);
}

TEST(PackedInputTest, ReadsNoMoreThanTheEntryHolds) {
    Bytes packed = Pattern(20);
    EntryStreams entry(packed, 0);
    PackedLeft = 10;
    uint8_t buffer[64];
    EXPECT_EQ(ReadPacked(buffer, 0), 0);
    EXPECT_EQ(ReadPacked(buffer, -5), 0);
    EXPECT_EQ(ReadPacked(buffer, 4), 4);
    EXPECT_EQ(PackedLeft, 6);
    EXPECT_EQ(ReadPacked(buffer, 64), 6);
    EXPECT_EQ(buffer[5], packed[9]);
    EXPECT_EQ(PackedLeft, 0);
    EXPECT_EQ(ReadPacked(buffer, 64), 0);

    EntryStreams shortEntry(packed, 0);  // the entry claims more than the stream holds
    PackedLeft = 50;
    EXPECT_EQ(ReadPacked(buffer, 64), 20);
    EXPECT_EQ(PackedLeft, 30);
    EXPECT_EQ(ReadPacked(buffer, 64), 0);
    EXPECT_EQ(PackedLeft, 30);
}

TEST(UnpackedOutputTest, FlagsForEntriesThatAreDecodedButNotWritten) {
    struct FlagCase {
        bool discard, skipCrc;
        bool written;
        bool checksummed;
    };
    const FlagCase cases[] = {
        {false, false, true, true},
        {true, false, false, true},
        {false, true, true, false},
        {true, true, false, false},
    };
    TDecoderHarness decoder;  // for the window
    TPackedStreamWriter out;
    out.LzHeader(UniformLzLengths());
    out.Literals("Lunar Tapestry");
    const Bytes text = {'L', 'u', 'n', 'a', 'r', ' ', 'T', 'a', 'p', 'e', 's', 't', 'r', 'y'};
    for (const FlagCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "discard " << c.discard << ", skip " << c.skipCrc);
        EntryStreams entry(out.Bytes(), static_cast<int32_t>(text.size()));
        DiscardOutput = c.discard;
        SkipOutputCrc = c.skipCrc;
        DecodeEntry(decoder.Window(), false);
        EXPECT_EQ(entry.Sink().Data(), c.written ? text : Bytes());
        EXPECT_EQ(entry.Sink().WriteSizes().empty(), !c.written);
        EXPECT_EQ(~OutputCrc, c.checksummed ? Crc32(text) : 0u);
    }
    EntryStreams entry(out.Bytes(), 0);
    entry.Sink().SetFailWrites(true);
    EXPECT_EQ(WriteUnpacked(text.data(), 5), 0);
    EXPECT_EQ(OutputCrc, 0xFFFFFFFFu);
    DiscardOutput = true;
    EXPECT_EQ(WriteUnpacked(text.data(), 5), 5);
    EXPECT_EQ(~OutputCrc, Crc32(text.data(), 5));
}

}  // namespace
