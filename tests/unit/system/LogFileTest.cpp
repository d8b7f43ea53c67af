// The log an elevated program writes where an administrator says, and the mutex that lets one
// setup run at a time: under Wine, with real files.

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>

#include <string>
#include <vector>

#include "InstanceMutex_win32.h"
#include "LogFile_win32.h"
#include "support/TestFiles.h"

namespace {

// Copies each char as one byte, so expected text compares directly with ReadWholeFile's result.
std::vector<uint8_t> Bytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// A new file gets the header first, and Line joins its pieces and ends them with CRLF. Opening a
// file that begins with our header appends to it, with an empty line before the new header, as the
// "\r\n\r\n" shows.
TEST(LogFileTest, ANewLogBeginsWithTheHeaderAndALogOfOursIsAddedTo) {
    TTempFolder folder;
    const std::string path = folder.File("setup.log");
    {
        // Each log is closed at its brace before the next Open. While one log holds the file, a
        // second Open fails, as the held-log test shows.
        TLogFile log;
        ASSERT_EQ(log.Open(path, "Header of ours"), TLogOpening::Opened);
        log.Line({"first ", "run"});
    }
    {
        TLogFile log;
        ASSERT_EQ(log.Open(path, "Header of ours"), TLogOpening::Opened);
        log.Line({"second run"});
    }
    EXPECT_EQ(ReadWholeFile(path),
              Bytes("Header of ours\r\nfirst run\r\n\r\nHeader of ours\r\nsecond run\r\n"));
}

TEST(LogFileTest, WhatIsNotALogOfOursIsLeftAsItIs) {
    TTempFolder folder;
    const std::string foreign = folder.File("important.txt");
    ASSERT_TRUE(WriteWholeFile(foreign, Bytes("the user's own text")));
    const std::string ours = folder.File("ours.log");
    ASSERT_TRUE(WriteWholeFile(ours, Bytes("Header of ours\r\n")));
    const std::string linked = folder.File("linked.log");  // a second name of our own log
    // This gives our own log's data a second name.
    ASSERT_TRUE(CreateHardLinkA(linked.c_str(), ours.c_str(), nullptr));
    const std::string secondName = folder.File("second-name.txt");  // of the user's file
    ASSERT_TRUE(CreateHardLinkA(secondName.c_str(), foreign.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA(folder.File("folder.log").c_str(), nullptr));
    const struct {
        std::string path;
        TLogOpening expect;
    } cases[] = {
        {foreign, TLogOpening::Refused},
        {secondName, TLogOpening::Refused},
        {linked, TLogOpening::Refused},
        {folder.File("folder.log"), TLogOpening::Failed},  // a folder does not open as a file
        {folder.File("no such folder\\x.log"), TLogOpening::Failed},
    };
    // A log that was refused or failed stays closed. Line is still called on it, and the unchanged
    // contents at the end show it wrote nowhere.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        TLogFile log;
        // The linked case expects Refused even though its data begins with our header, so a file
        // with a second name is refused on that ground alone.
        EXPECT_EQ(log.Open(c.path, "Header of ours"), c.expect);
        EXPECT_FALSE(log.IsOpen());
        log.Line({"written nowhere"});
    }
    EXPECT_EQ(ReadWholeFile(foreign), Bytes("the user's own text"));
    // The linked file shares this data, so a write through it would show here.
    EXPECT_EQ(ReadWholeFile(ours), Bytes("Header of ours\r\n"));
}

// RotateLog moves the log to the older name only when the file there is one of ours. It returns
// true when there is nothing to move, and false when either name holds someone else's file.
TEST(LogFileTest, RotationKeepsOneOlderLogAndNeverMovesAFileOfSomeoneElse) {
    TTempFolder folder;
    const std::string path = folder.File("run.log");
    const std::string old = folder.File("run.old.log");
    const std::string header = "Header of ours";
    // Nothing there yet: nothing to keep.
    EXPECT_TRUE(RotateLog(path, old, header));
    ASSERT_TRUE(WriteWholeFile(path, Bytes("Header of ours\r\nrun 1\r\n")));
    EXPECT_TRUE(RotateLog(path, old, header));
    // The log is gone from its own name: it was moved, not copied.
    EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(ReadWholeFile(old), Bytes("Header of ours\r\nrun 1\r\n"));
    // The next run's log replaces the older one: one older log is kept, not two.
    ASSERT_TRUE(WriteWholeFile(path, Bytes("Header of ours\r\nrun 2\r\n")));
    EXPECT_TRUE(RotateLog(path, old, header));
    EXPECT_EQ(ReadWholeFile(old), Bytes("Header of ours\r\nrun 2\r\n"));

    // A file of the user's at either name stays where it is, as it is.
    ASSERT_TRUE(WriteWholeFile(path, Bytes("the user's own text")));
    // The user's file at the log's name is not ours, so nothing moves and the older log stays.
    EXPECT_FALSE(RotateLog(path, old, header));
    EXPECT_EQ(ReadWholeFile(path), Bytes("the user's own text"));
    EXPECT_EQ(ReadWholeFile(old), Bytes("Header of ours\r\nrun 2\r\n"));
    ASSERT_TRUE(WriteWholeFile(path, Bytes("Header of ours\r\nrun 3\r\n")));
    ASSERT_TRUE(WriteWholeFile(old, Bytes("the user's other text")));
    // Our log is not moved onto the user's file at the older name.
    EXPECT_FALSE(RotateLog(path, old, header));
    EXPECT_EQ(ReadWholeFile(path), Bytes("Header of ours\r\nrun 3\r\n"));
    EXPECT_EQ(ReadWholeFile(old), Bytes("the user's other text"));
}

// The second Open is Failed, not Refused: the file is ours but held open by the first log, whose
// writing goes on undisturbed.
TEST(LogFileTest, ALogHeldByARunningSetupIsNotOpenedTwice) {
    TTempFolder folder;
    const std::string path = folder.File("shared.log");
    TLogFile first;
    ASSERT_EQ(first.Open(path, "Header of ours"), TLogOpening::Opened);
    TLogFile second;
    EXPECT_EQ(second.Open(path, "Header of ours"), TLogOpening::Failed);
    first.Line({"the first run's line"});
    EXPECT_EQ(ReadWholeFile(path), Bytes("Header of ours\r\nthe first run's line\r\n"));
}

TEST(InstanceMutexTest, OnlyTheFirstHolderRunsUntilItEnds) {
    // "Global\\" puts the name in the system-wide namespace of kernel objects.
    const char name[] = "Global\\Lunar Tapestry Setup test mutex";
    {
        const TInstanceMutex first(name);
        EXPECT_TRUE(first.Acquired());
        // The second holder lives in the same process as the first and is still refused.
        const TInstanceMutex second(name);
        EXPECT_FALSE(second.Acquired());
    }
    // Both holders ended at the brace, so the name is free again.
    const TInstanceMutex later(name);
    EXPECT_TRUE(later.Acquired());
}

}  // namespace

#endif  // _WIN32
