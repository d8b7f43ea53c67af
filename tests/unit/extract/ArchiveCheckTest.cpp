// The header walk (ReadArchiveHeaders) that setup and ltarc take their entry list and unpacked
// total from, and the whole-archive check that setup runs on its payload before its first page.
#include <gtest/gtest.h>

#include "ArchiveCheck.h"
#include "support/ArchiveBuilder.h"
#include "support/MemoryStream.h"

namespace {

using TestArchive::Bytes;
using TestArchive::TBuilder;
using TestArchive::TEntry;

// A stored entry whose header declares `declared` bytes: the walk reads headers only.
TEntry Declaring(const std::string& name, uint32_t declared) {
    // The data is three bytes, but the header declares `declared`. A walk that read the data would
    // meet a mismatch, so an Ok result here shows that only headers were read.
    return TestArchive::StoredDeclaring(name, Bytes{'a', 'b', 'c'}, declared);
}

// Sizes are 64-bit, so 0xFFFFFFFF stays positive. The total, 9 + 0x80000000 + 0xFFFFFFFF =
// 0x180000008, does not fit in 32 bits.
TEST(ArchiveHeadersTest, NamesSizesAndTotalInArchiveOrderWithoutDecoding) {
    TBuilder archive;
    archive.Start()
        .File(TestArchive::Stored("Readme.txt", "moonlight"))
        .File(Declaring("big.bin", 0x80000000u))
        .File(Declaring("bigger.bin", 0xFFFFFFFFu))
        .File(TestArchive::Stored("empty.txt", ""));
    TMemoryStream stream(archive.Result());
    const TArchiveHeaders headers = ReadArchiveHeaders(stream);
    EXPECT_TRUE(headers.Opened);
    EXPECT_EQ(headers.Damage, ResultOk);
    EXPECT_EQ(headers.Complaints, 0);
    ASSERT_EQ(headers.Entries.size(), 4u);
    const char* const names[] = {"Readme.txt", "big.bin", "bigger.bin", "empty.txt"};
    const int64_t sizes[] = {9, 0x80000000LL, 0xFFFFFFFFLL, 0};
    for (size_t i = 0; i < 4; i++) {
        EXPECT_EQ(headers.Entries[i].Name, names[i]);
        EXPECT_EQ(headers.Entries[i].UnpackedSize, sizes[i]) << names[i];
    }
    EXPECT_EQ(headers.UnpackedTotal, 9 + 0x80000000LL + 0xFFFFFFFFLL);
    EXPECT_EQ(stream.GetPosition(), 0) << "the stream is rewound for the next reader";
}

// A broken file header ends the walk: one entry is listed, Damage is set and nothing is counted as
// a complaint. A broken main header is only counted as a complaint, and the walk goes on. Data cut
// short keeps its entry but sets Damage and adds a complaint.
TEST(ArchiveHeadersTest, WhatTheWalkMeets) {
    TEntry broken = TestArchive::Stored("b.txt", "def");
    broken.BreakHeaderCrc = true;
    const Bytes brokenSecond =
        TBuilder().Start().File(TestArchive::Stored("a.txt", "abc")).File(broken).Result();
    const Bytes brokenMain =
        TBuilder().Start(0, 0, true).File(TestArchive::Stored("a.txt", "abc")).Result();
    Bytes cutInData = TBuilder().Start().File(TestArchive::Stored("a.txt", "abcdef")).Result();
    // Two bytes fewer cut into the six stored bytes of the last entry.
    cutInData.resize(cutInData.size() - 2);
    struct TCase {
        const char* What;
        Bytes Archive;
        bool Opened;
        TExtractResult Damage;
        int32_t Complaints;
        size_t Entries;
    } const cases[] = {
        {"no archive", Bytes{'n', 'o', 't', ' ', 'o', 'n', 'e', '!', '!', '!'}, false, ResultOk, 0,
         0},
        {"a file header's checksum wrong", brokenSecond, true, ResultBrokenFileHeader, 0, 1},
        {"the main header's checksum wrong", brokenMain, true, ResultOk, 1, 1},
        {"the data cut short", cutInData, true, ResultUnexpectedEnd, 1, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        TMemoryStream stream(c.Archive);
        const TArchiveHeaders headers = ReadArchiveHeaders(stream);
        EXPECT_EQ(headers.Opened, c.Opened);
        EXPECT_EQ(headers.Damage, c.Damage);
        EXPECT_EQ(headers.Complaints, c.Complaints);
        EXPECT_EQ(headers.Entries.size(), c.Entries);
    }
}

// The expected size is the unpacked total: 3 + 5 = 8. The short entry declares 6, so the expected
// total becomes 9. Its checksum matches the five bytes it holds, yet CheckArchive still reports a
// bad checksum. A broken main header, which the header walk only counts, fails this check
// outright.
TEST(ArchiveCheckTest, OnlyAWholeArchiveOfTheExpectedSizePasses) {
    const TEntry first = TestArchive::Stored("a.txt", "abc");
    const TEntry second = TestArchive::Stored("b.txt", "defgh");
    const Bytes whole = TBuilder().Start().File(first).File(second).Result();
    TEntry wrongCrc = second;
    wrongCrc.DataCrc ^= 1;
    TEntry shortEntry = second;
    shortEntry.UnpackedSize = 6;  // declares a byte more than its data gives
    shortEntry.DataCrc = TestArchive::Crc32(Bytes{'d', 'e', 'f', 'g', 'h'});
    struct TCase {
        const char* What;
        Bytes Archive;
        int64_t Expected;
        TExtractResult Result;
    } const cases[] = {
        {"whole", whole, 8, ResultOk},
        {"cut at a block boundary", TBuilder().Start().File(first).Result(), 8,
         ResultUnexpectedEnd},
        {"an entry's checksum wrong", TBuilder().Start().File(first).File(wrongCrc).Result(), 8,
         ResultBadChecksum},
        {"an entry shorter than it declares",
         TBuilder().Start().File(first).File(shortEntry).Result(), 9, ResultBadChecksum},
        {"the main header's checksum wrong",
         TBuilder().Start(0, 0, true).File(first).File(second).Result(), 8, ResultBadBlockHeader},
        {"no archive", Bytes(40, 'x'), 0, ResultNotAnArchive},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        TMemoryStream stream(c.Archive);
        EXPECT_EQ(CheckArchive(stream, c.Expected), c.Result);
    }

    // A closed stream cannot be opened, and that result comes before any archive check.
    TMemoryStream closed(whole);
    closed.Close();
    EXPECT_EQ(CheckArchive(closed, 8), ResultCannotOpenArchive);
}

}  // namespace
