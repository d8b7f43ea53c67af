/*
 * Tests the two stream classes the extractor reads and writes through: TMyResourceStream, which
 * opens a named resource of type "ARC", and TMyFileStream, which creates, opens, deletes and
 * time-stamps files on disk. Both report positions and sizes as int32 and return STG_E codes from
 * Seek, where origin 0, 1 and 2 count from the start, the current position and the end. A stream
 * remembers the name of its last successful open, which Close keeps and Delete uses. Each fixture
 * owns a fresh stream per case, and on non-Windows builds the resource fixture registers the test
 * resources around every case.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "Streams.h"
#include "support/TestFiles.h"

namespace {

// The digit bytes double as the contents of the 10-byte resources and of the file in the seek
// tests, so reads can be checked with memcmp.
const uint8_t TenBytes[10] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
const uint8_t ThreeBytes[3] = {'a', 'b', 'c'};

// The resources these cases read: "#101" of type "ARC" holds TenBytes, "#103" of type "RTF" the
// same bytes, "#202" of type "ARC" ThreeBytes. The Windows test program carries them
// (TestResources.rc); on Linux they are registered for the fixture's life.
class ResourceStreamTest : public ::testing::Test {
protected:
#ifndef _WIN32
    void SetUp() override {
        Platform::RegisterResource("#101", "ARC", TenBytes, 10);
        Platform::RegisterResource("#103", "RTF", TenBytes, 10);
        Platform::RegisterResource("#202", "ARC", ThreeBytes, 3);
    }
    void TearDown() override {
        // Registering each name again with null data and size 0 removes it, so no case sees
        // resources left over from another case.
        Platform::RegisterResource("#101", "ARC", nullptr, 0);
        Platform::RegisterResource("#103", "RTF", nullptr, 0);
        Platform::RegisterResource("#202", "ARC", nullptr, 0);
    }
#endif
    // gtest builds a new fixture for each TEST_F, so every case starts with a closed stream.
    TMyResourceStream FStream;
};

TEST_F(ResourceStreamTest, OpensTheArcResourceAndReadsItsBytes) {
    ASSERT_TRUE(FStream.Open("#101"));
    EXPECT_EQ(FStream.GetSize(), 10);
    uint8_t head[4] = {};
    EXPECT_EQ(FStream.Read(head, 4), 4);
    EXPECT_EQ(std::memcmp(head, TenBytes, 4), 0);
    EXPECT_EQ(FStream.GetPosition(), 4);
}

TEST_F(ResourceStreamTest, MissingResourceLeavesTheStreamClosed) {
    EXPECT_FALSE(FStream.Open("#102"));
    EXPECT_FALSE(FStream.IsOpen());
    uint8_t byte;
    // Read on a closed stream returns 0.
    EXPECT_EQ(FStream.Read(&byte, 1), 0);
    // Only type "ARC" is looked at.
    EXPECT_FALSE(FStream.Open("#103"));
}

TEST_F(ResourceStreamTest, OpeningTheSameNameAgainRewinds) {
    ASSERT_TRUE(FStream.Open("#101"));
    uint8_t buffer[8];
    FStream.Read(buffer, 8);
    // Reopening the name that is already open succeeds and moves the position from 8 back to 0.
    EXPECT_TRUE(FStream.Open("#101"));
    EXPECT_EQ(FStream.GetPosition(), 0);
}

TEST_F(ResourceStreamTest, OpeningAnotherNameSwitchesResources) {
    ASSERT_TRUE(FStream.Open("#101"));
    ASSERT_TRUE(FStream.Open("#202"));
    EXPECT_EQ(FStream.GetSize(), 3);
    EXPECT_EQ(FStream.Name(), "#202");
    uint8_t bytes[3] = {};
    EXPECT_EQ(FStream.Read(bytes, 3), 3);
    EXPECT_EQ(std::memcmp(bytes, ThreeBytes, 3), 0);
}

TEST_F(ResourceStreamTest, ReadStopsAtTheEnd) {
    ASSERT_TRUE(FStream.Open("#101"));
    // From position 7 in the 10-byte resource only 3 bytes remain, so a 16-byte read returns 3 and
    // the next read returns 0. Zero and negative counts read nothing and leave the position where
    // it was.
    ASSERT_EQ(FStream.Seek(7, 0), 0);
    uint8_t buffer[16];
    EXPECT_EQ(FStream.Read(buffer, 16), 3);
    EXPECT_EQ(FStream.GetPosition(), 10);
    EXPECT_EQ(FStream.Read(buffer, 16), 0);
    ASSERT_EQ(FStream.Seek(0, 0), 0);
    EXPECT_EQ(FStream.Read(buffer, 0), 0);
    EXPECT_EQ(FStream.Read(buffer, -5), 0);
    EXPECT_EQ(FStream.GetPosition(), 0);
}

struct SeekCase {
    int32_t offset, origin, expectStatus, expectPos;
};
const SeekCase ResourceSeekCases[] = {
    // 10-byte resource, position 4 before each Seek
    {0, 2, 0, 10},
    {1, 2, STG_E_INVALIDPOINTER, 4},
    {-1, 0, STG_E_INVALIDPOINTER, 4},
    {0, 3, STG_E_INVALIDFUNCTION, 4},
    {-5, 1, STG_E_INVALIDPOINTER, 4},
    {6, 1, 0, 10},
    {-10, 2, 0, 0},
    {10, 0, 0, 10},
    {INT32_MAX, 1, STG_E_INVALIDPOINTER, 4},
};

TEST_F(ResourceStreamTest, SeekMovesOnlyWithinTheResource) {
    ASSERT_TRUE(FStream.Open("#101"));
    for (const SeekCase& c : ResourceSeekCases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << " origin " << c.origin);
        ASSERT_EQ(FStream.Seek(4, 0), 0);
        EXPECT_EQ(FStream.Seek(c.offset, c.origin), c.expectStatus);
        EXPECT_EQ(FStream.GetPosition(), c.expectPos);
    }
}

TEST_F(ResourceStreamTest, CloseReleasesAndIsHarmlessTwice) {
    ASSERT_TRUE(FStream.Open("#101"));
    // Close returns true even when nothing is open, and afterwards GetSize reports 0.
    EXPECT_TRUE(FStream.Close());
    EXPECT_EQ(FStream.GetSize(), 0);
    EXPECT_TRUE(FStream.Close());
    EXPECT_EQ(FStream.Name(), "#101");  // the name outlives Close
}

#ifdef _WIN32
// The executable's own resource "#777" of type "ARC" (this test program's .rc) is found
// through FindResourceA when nothing is registered under that name.
TEST(ModuleResourceTest, ReadsTheExecutablesOwnResource) {
    TMyResourceStream stream;
    ASSERT_TRUE(stream.Open("#777"));
    std::vector<uint8_t> expected =
        ReadWholeFile(FixturePath("independent-rar20/c08_short_slots.rar"));
    // The resource must match the fixture archive on disk in size and in every byte; reopening
    // "#777" rewinds it, as it does for registered resources.
    ASSERT_EQ(stream.GetSize(), static_cast<int32_t>(expected.size()));
    std::vector<uint8_t> bytes(expected.size());
    EXPECT_EQ(stream.Read(bytes.data(), stream.GetSize()), stream.GetSize());
    EXPECT_EQ(bytes, expected);
    EXPECT_TRUE(stream.Open("#777"));
    EXPECT_EQ(stream.GetPosition(), 0);
}
#endif

class FileStreamTest : public ::testing::Test {
protected:
    TTempFolder FFolder;
};

TEST_F(FileStreamTest, CreateNewInAMissingFolderFails) {
    TMyFileStream stream;
    // A failed CreateNew leaves the stream closed and without a name. In that state Write returns
    // 0, GetPosition and GetSize return -1, and Seek returns STG_E_INVALIDPOINTER.
    EXPECT_FALSE(stream.CreateNew(FFolder.File("missing/file.bin")));
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_EQ(stream.Write("x", 1), 0);
    EXPECT_EQ(stream.GetPosition(), -1);
    EXPECT_EQ(stream.GetSize(), -1);
    EXPECT_EQ(stream.Seek(0, 0), STG_E_INVALIDPOINTER);
    EXPECT_EQ(stream.Name(), "");
}

TEST_F(FileStreamTest, CreateNewTruncatesAndWritesThrough) {
    const std::string path = FFolder.File("out.bin");
    // The file is first filled with 100 bytes, so a size of 0 after CreateNew shows that it was
    // truncated.
    ASSERT_TRUE(WriteWholeFile(path, std::vector<uint8_t>(100, 7)));
    TMyFileStream stream;
    ASSERT_TRUE(stream.CreateNew(path));
    EXPECT_EQ(stream.GetSize(), 0);
    EXPECT_EQ(stream.Write("abc", 3), 3);
    EXPECT_EQ(stream.Write("abc", 0), 0);
    EXPECT_EQ(stream.GetPosition(), 3);
    EXPECT_TRUE(stream.Close());
    EXPECT_EQ(ReadWholeFile(path), (std::vector<uint8_t>{'a', 'b', 'c'}));
}

TEST_F(FileStreamTest, OpenNeedsAnExistingFileAndKeepsTheOldName) {
    const std::string path = FFolder.File("data.bin");
    ASSERT_TRUE(WriteWholeFile(path, {1, 2, 3, 4, 5}));
    TMyFileStream stream;
    ASSERT_TRUE(stream.Open(path));
    EXPECT_EQ(stream.GetSize(), 5);
    stream.Close();
    // A failed Open does not create the file and does not replace the name of the file opened
    // last.
    EXPECT_FALSE(stream.Open(FFolder.File("absent.bin")));
    EXPECT_EQ(stream.Name(), path);
    EXPECT_FALSE(FileExists(FFolder.File("absent.bin")));
}

// Unlike a resource, a file may be positioned past its end: 5 from the end of 10 gives 15.
const SeekCase FileSeekCases[] = {
    // 10-byte file, position 4 before each Seek; a target past the end is allowed
    {0, 2, 0, 10},
    {5, 2, 0, 15},
    {-1, 0, STG_E_INVALIDPOINTER, 4},
    {0, 3, STG_E_INVALIDFUNCTION, 4},
    {-5, 1, STG_E_INVALIDPOINTER, 4},
    {2, 1, 0, 6},
};

TEST_F(FileStreamTest, SeekAndRead) {
    const std::string path = FFolder.File("ten.bin");
    ASSERT_TRUE(WriteWholeFile(path, std::vector<uint8_t>(TenBytes, TenBytes + 10)));
    TMyFileStream stream;
    ASSERT_TRUE(stream.Open(path));
    for (const SeekCase& c : FileSeekCases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << " origin " << c.origin);
        ASSERT_EQ(stream.Seek(4, 0), 0);
        EXPECT_EQ(stream.Seek(c.offset, c.origin), c.expectStatus);
        EXPECT_EQ(stream.GetPosition(), c.expectPos);
    }
    // From position 8 in the 10-byte file the read returns the last 2 bytes, and the next read
    // returns 0.
    ASSERT_EQ(stream.Seek(8, 0), 0);
    uint8_t buffer[8];
    EXPECT_EQ(stream.Read(buffer, 8), 2);
    EXPECT_EQ(stream.Read(buffer, 8), 0);
}

TEST_F(FileStreamTest, DeleteRemovesTheLastFileAndNothingBeforeAnyOpen) {
    TMyFileStream never;
    // Before any open the stream holds no name, so Delete has no file to remove.
    never.Delete();  // must not touch anything

    const std::string path = FFolder.File("broken.bin");
    TMyFileStream stream;
    ASSERT_TRUE(stream.CreateNew(path));
    stream.Write("xy", 2);
    stream.Close();
    ASSERT_TRUE(FileExists(path));
    stream.Delete();
    EXPECT_FALSE(FileExists(path));

    ASSERT_TRUE(stream.CreateNew(path));  // Delete closes an open stream first
    stream.Delete();
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_FALSE(FileExists(path));
}

TEST_F(FileStreamTest, DestroyClosesTheFile) {
    const std::string path = FFolder.File("kept.bin");
    {
        TMyFileStream stream;
        ASSERT_TRUE(stream.CreateNew(path));
        stream.Write("abc", 3);
    }
    TMyFileStream again;  // opening for writing would fail while the first handle lived
    EXPECT_TRUE(again.Open(path));
}

TEST_F(FileStreamTest, StampTimeSetsTheWriteTimeInLocalTime) {
    const std::string path = FFolder.File("stamped.bin");
    TMyFileStream stream;
    ASSERT_TRUE(stream.CreateNew(path));
    stream.Write("abc", 3);
    // As a DOS date, 0x2341 is year 17 after 1980 in bits 9-15, month 10 in bits 5-8 and day 1 in
    // bits 0-4. As a DOS time, 0x0800 is hour 1 in bits 11-15 with zero minutes and seconds. Read
    // back as local time, this gives 1997-10-01 01:00:00.
    stream.StampTime({0x2341, 0x0800});
    stream.Close();
    EXPECT_EQ(LocalWriteTime(path), (std::vector<int>{1997, 10, 1, 1, 0, 0}));
}

// The installer compares a file's write time with the stamp as a file time: a file that was
// stamped must compare equal, whatever the time zone; a minute later is 600,000,000 intervals.
TEST_F(FileStreamTest, StampAsAFileTimeIsTheStampedFilesWriteTime) {
    const std::string path = FFolder.File("stamped.bin");
    TMyFileStream stream;
    ASSERT_TRUE(stream.CreateNew(path));
    const TDosTimeStamp installTime = {0x2341, 0x0800};  // 1 October 1997, 01:00:00
    stream.StampTime(installTime);
    stream.Close();
    const uint64_t stamp = Platform::FileTimeOfLocalDosTime(installTime.DosDate, installTime.DosTime);
    EXPECT_EQ(WriteFileTime(path), stamp);
    // The minute field starts at bit 5, so adding 1<<5 makes the time one minute later: 60 seconds
    // in 100-nanosecond intervals is 600,000,000.
    EXPECT_EQ(Platform::FileTimeOfLocalDosTime(installTime.DosDate, installTime.DosTime + (1 << 5)) -
                  stamp,
              600000000u);
}

}  // namespace
