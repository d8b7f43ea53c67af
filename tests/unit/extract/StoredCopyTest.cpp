// Stored entries, and the two doors of every entry: packed bytes in (ReadPacked) and unpacked
// bytes out with the checksum (WriteUnpacked), with the run's flags for entries that are
// decoded but not written.

#include <gtest/gtest.h>

#include <vector>

#include "support/ArchiveBuilder.h"
#include "support/DecoderHarness.h"
#include "support/PackedStreamWriter.h"

namespace {

using Bytes = std::vector<uint8_t>;
using TestArchive::Crc32;

// The values depend on position: i*13 repeats every 256 bytes, and the i>>9 term shifts that cycle
// every 512 bytes, so a chunk written at the wrong offset or written twice does not compare equal.
Bytes Pattern(size_t size) {
    Bytes bytes(size);
    for (size_t i = 0; i < size; i++)
        bytes[i] = static_cast<uint8_t>(i * 13 + (i >> 9));
    return bytes;
}

// A decoder with the per-entry state as a run sets it, over two memory streams.
class EntryStreams {
public:
    // The window is allocated before StartEntry, which takes the whole buffer as the entry's
    // packed size. The decoder is handed the addresses of FSource and FSink and later reads and
    // writes through them, so a copy would point at the original's streams; that is why copying is
    // deleted.
    explicit EntryStreams(const Bytes& packed, int32_t unpackedSize) : FSource(packed) {
        EXPECT_TRUE(Decoder.AllocateWindow());
        Decoder.StartEntry(&FSource, &FSink, static_cast<int32_t>(packed.size()), unpackedSize);
    }
    EntryStreams(const EntryStreams&) = delete;
    EntryStreams& operator=(const EntryStreams&) = delete;

    TMemoryStream& Sink() { return FSink; }
    TLzDecoderProbe Decoder;

private:
    TMemoryStream FSource;
    TMemoryStream FSink;
};

// Stored data goes out in chunks of at most 0x7F00 bytes and never past the unpacked size. For
// example, 40000 packed with 33000 unpacked gives writes of 32512 and 488, and the other 7000
// packed bytes are still consumed, so PackedLeft ends at 0 in every case.
TEST(StoredCopyTest, WritesExactlyTheUnpackedSize) {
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
        entry.Decoder.CopyStored();
        // The expected output is the shorter of the two sizes: with 100 packed and 200 unpacked,
        // only 100 bytes exist to write.
        size_t written = std::min(packed.size(), static_cast<size_t>(c.unpacked));
        Bytes expected(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(written));
        EXPECT_TRUE(SameBytes(entry.Sink().Data(), expected));
        EXPECT_EQ(entry.Sink().WriteSizes(), c.writes);
        // OutputCrc is held un-inverted (it stays 0xFFFFFFFF when nothing is checksummed), so it
        // is complemented before being compared with a finished CRC-32.
        EXPECT_EQ(~entry.Decoder.OutputCrc, Crc32(expected));
        EXPECT_EQ(entry.Decoder.PackedLeft, 0);
        EXPECT_FALSE(entry.Decoder.WriteFailed);
    }
}

// The first 32512-byte chunk is read before its write fails, so PackedLeft stays at 40000 - 32512
// = 7488, and no later chunk is read or written.
TEST(StoredCopyTest, AFailingWriteStopsTheCopyAndIsReported) {
    Bytes packed = Pattern(40000);
    EntryStreams entry(packed, 40000);
    entry.Sink().SetFailWrites(true);
    entry.Decoder.CopyStored();
    EXPECT_TRUE(entry.Sink().Data().empty());
    EXPECT_EQ(entry.Sink().WriteSizes(), std::vector<int32_t>{0x7F00})
        << "no write after a failed one";
    EXPECT_TRUE(entry.Decoder.WriteFailed);
    EXPECT_EQ(entry.Decoder.OutputCrc, 0xFFFFFFFFu)
        << "nothing was written, so nothing was checksummed";
    EXPECT_EQ(entry.Decoder.PackedLeft, 40000 - 0x7F00);
}

// The old checksum format is started from 0, set here by hand; 0x0556 is the value expected for
// the three bytes "abc".
TEST(StoredCopyTest, OldArchivesUseTheRotatingSum) {
    EntryStreams entry({'a', 'b', 'c'}, 3);
    entry.Decoder.ChecksumFormat = FormatOld;
    entry.Decoder.OutputCrc = 0;
    entry.Decoder.CopyStored();
    EXPECT_EQ(entry.Decoder.OutputCrc, 0x0556u);
}

// ReadPacked returns the smallest of the request, PackedLeft and what the stream still has, and
// lowers PackedLeft by that amount; a zero or negative request reads nothing.
TEST(PackedInputTest, ReadsNoMoreThanTheEntryHolds) {
    Bytes packed = Pattern(20);
    EntryStreams entry(packed, 0);
    entry.Decoder.PackedLeft = 10;
    uint8_t buffer[64];
    EXPECT_EQ(entry.Decoder.ReadPacked(buffer, 0), 0);
    EXPECT_EQ(entry.Decoder.ReadPacked(buffer, -5), 0);
    EXPECT_EQ(entry.Decoder.ReadPacked(buffer, 4), 4);
    EXPECT_EQ(entry.Decoder.PackedLeft, 6);
    EXPECT_EQ(entry.Decoder.ReadPacked(buffer, 64), 6);
    EXPECT_EQ(buffer[5], packed[9]);
    EXPECT_EQ(entry.Decoder.PackedLeft, 0);
    EXPECT_EQ(entry.Decoder.ReadPacked(buffer, 64), 0);

    // When the stream runs dry first, PackedLeft drops only by the 20 bytes actually read and
    // stays at 30, and later reads return 0 without changing it.
    EntryStreams shortEntry(packed, 0);  // the entry claims more than the stream holds
    shortEntry.Decoder.PackedLeft = 50;
    EXPECT_EQ(shortEntry.Decoder.ReadPacked(buffer, 64), 20);
    EXPECT_EQ(shortEntry.Decoder.PackedLeft, 30);
    EXPECT_EQ(shortEntry.Decoder.ReadPacked(buffer, 64), 0);
    EXPECT_EQ(shortEntry.Decoder.PackedLeft, 30);
}

// DiscardOutput suppresses the sink writes but not the checksum. SkipOutputCrc leaves OutputCrc at
// its all-ones start, so its complement is 0.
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
    // One packed stream is built once and reused by every case: an LZ header with uniform lengths,
    // followed by the 14 literal bytes of text.
    TPackedStreamWriter out;
    out.LzHeader(UniformLzLengths());
    out.Literals("Lunar Tapestry");
    const Bytes text = {'L', 'u', 'n', 'a', 'r', ' ', 'T', 'a', 'p', 'e', 's', 't', 'r', 'y'};
    for (const FlagCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "discard " << c.discard << ", skip " << c.skipCrc);
        EntryStreams entry(out.Bytes(), static_cast<int32_t>(text.size()));
        entry.Decoder.DiscardOutput = c.discard;
        entry.Decoder.SkipOutputCrc = c.skipCrc;
        entry.Decoder.DecodeEntry(false);
        EXPECT_EQ(entry.Sink().Data(), c.written ? text : Bytes());
        EXPECT_EQ(entry.Sink().WriteSizes().empty(), !c.written);
        EXPECT_EQ(~entry.Decoder.OutputCrc, c.checksummed ? Crc32(text) : 0u);
    }
    // A failed write returns 0, sets WriteFailed and skips the checksum. With DiscardOutput set,
    // the same call on the failing sink reports all 5 bytes and checksums them from the untouched
    // all-ones start.
    EntryStreams entry(out.Bytes(), 0);
    entry.Sink().SetFailWrites(true);
    EXPECT_EQ(entry.Decoder.WriteUnpacked(text.data(), 5), 0);
    EXPECT_TRUE(entry.Decoder.WriteFailed);
    EXPECT_EQ(entry.Decoder.OutputCrc, 0xFFFFFFFFu);
    entry.Decoder.DiscardOutput = true;
    EXPECT_EQ(entry.Decoder.WriteUnpacked(text.data(), 5), 5);
    EXPECT_EQ(~entry.Decoder.OutputCrc, Crc32(text.data(), 5));
}

}  // namespace
