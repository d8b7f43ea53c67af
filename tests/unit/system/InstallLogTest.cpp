// The install record's text (system/InstallLog) and the file facts it keeps (extract/FileFacts).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FileFacts.h"
#include "InstallLog.h"
#include "support/TestFiles.h"

namespace {

TLoggedFile Logged(const std::string& path, int64_t size, uint32_t crc) {
    TLoggedFile file;
    file.Path = path;
    file.Facts.Size = size;
    file.Facts.Crc = crc;
    return file;
}

TEST(InstallLogTest, ReadsBackWhatItWrites) {
    TInstallLog log;
    log.Files = {Logged("C:\\Games\\LT\\Readme.txt", 1234, 0x89ABCDEF),
                 Logged("C:\\windows\\Lunar Tapestry.scr", 0, 0)};
    log.Folders = {"C:\\Games", "C:\\Games\\LT"};
    const std::string text = FormatInstallLog(log);
    EXPECT_EQ(text,
              "F 1234 89ABCDEF C:\\Games\\LT\\Readme.txt\n"
              "F 0 00000000 C:\\windows\\Lunar Tapestry.scr\n"
              "D C:\\Games\n"
              "D C:\\Games\\LT\n");
    TInstallLog back;
    ASSERT_TRUE(ParseInstallLog(text, back));
    ASSERT_EQ(back.Files.size(), 2u);
    EXPECT_EQ(back.Files[0].Path, "C:\\Games\\LT\\Readme.txt");
    EXPECT_EQ(back.Files[0].Facts.Size, 1234);
    EXPECT_EQ(back.Files[0].Facts.Crc, 0x89ABCDEFu);
    EXPECT_EQ(back.Files[1].Path, "C:\\windows\\Lunar Tapestry.scr");
    EXPECT_EQ(back.Folders, log.Folders);
}

TEST(InstallLogTest, RefusesDamagedLines) {
    const char* const Damaged[] = {
        "X C:\\file",
        "F 12 89ABCDEF",             // no path
        "F 12 89ABCDE C:\\file",     // seven digits
        "F -12 89ABCDEF C:\\file",
        "F 12 89ABCDEG C:\\file",
        "F 1234567890123456789 89ABCDEF C:\\file",
        "D ",
        "F",
    };
    for (const char* line : Damaged) {
        SCOPED_TRACE(line);
        TInstallLog log;
        EXPECT_FALSE(ParseInstallLog(std::string("D C:\\Games\n") + line + "\n", log));
        EXPECT_EQ(log.Folders, std::vector<std::string>{"C:\\Games"});  // the lines before
        EXPECT_TRUE(log.Files.empty());
    }
    TInstallLog empty;
    EXPECT_TRUE(ParseInstallLog("", empty));
    EXPECT_TRUE(ParseInstallLog("\r\n\n", empty));
    EXPECT_TRUE(empty.Files.empty() && empty.Folders.empty());
}

TEST(InstallLogTest, MergingKeepsTheNewerFactsAndTheEarlierItems) {
    TInstallLog older;
    older.Files = {Logged("C:\\LT\\Readme.txt", 1, 1), Logged("C:\\LT\\Chime.wav", 2, 2)};
    older.Folders = {"C:\\LT"};
    TInstallLog newer;
    newer.Files = {Logged("c:/lt/README.TXT", 3, 3)};
    newer.Folders = {"C:\\LT\\", "C:\\Start\\Group"};
    const TInstallLog merged = MergeInstallLogs(newer, older);
    ASSERT_EQ(merged.Files.size(), 2u);
    EXPECT_EQ(merged.Files[0].Facts.Size, 3);  // the same file by another spelling: the newer
    EXPECT_EQ(merged.Files[1].Path, "C:\\LT\\Chime.wav");
    EXPECT_EQ(merged.Folders, (std::vector<std::string>{"C:\\LT\\", "C:\\Start\\Group"}));
}

TEST(FileFactsTest, SizeAndCrc32OfAFile) {
    TTempFolder folder;
    const std::string path = folder.File("check.txt");
    ASSERT_TRUE(WriteWholeFile(path, std::vector<uint8_t>{'1', '2', '3', '4', '5', '6', '7', '8',
                                                          '9'}));
    TFileFacts facts;
    ASSERT_TRUE(ReadFileFacts(path, facts));
    EXPECT_EQ(facts.Size, 9);
    EXPECT_EQ(facts.Crc, 0xCBF43926u);  // the CRC-32 check value

    const std::string empty = folder.File("empty.txt");
    ASSERT_TRUE(WriteWholeFile(empty, {}));
    ASSERT_TRUE(ReadFileFacts(empty, facts));
    EXPECT_EQ(facts.Size, 0);
    EXPECT_EQ(facts.Crc, 0u);

    EXPECT_FALSE(ReadFileFacts(folder.File("missing.txt"), facts));
    EXPECT_FALSE(ReadFileFacts(folder.Path().string(), facts));  // a folder is no file
}

}  // namespace
