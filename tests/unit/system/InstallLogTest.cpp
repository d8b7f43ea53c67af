// The install record's text (system/InstallLog) and the file facts it keeps (extract/FileFacts).
#include <gtest/gtest.h>

#include <cstdint>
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

TEST(InstallLogTest, SizesAndChecksumsKeepEveryDigit) {
    struct TCase {
        int64_t Size;
        uint32_t Crc;
        const char* Line;
    };
    const TCase Cases[] = {
        {9, 0x0000000F, "F 9 0000000F C:\\f\n"},
        {10, 0xF0000000, "F 10 F0000000 C:\\f\n"},
        {4294967295, 0xFFFFFFFF, "F 4294967295 FFFFFFFF C:\\f\n"},
        {4294967296, 0x12345678, "F 4294967296 12345678 C:\\f\n"},
        {100000000000000000, 1, "F 100000000000000000 00000001 C:\\f\n"},
        {999999999999999999, 0xabcdef01, "F 999999999999999999 ABCDEF01 C:\\f\n"},
        {-1, 0, "F 0 00000000 C:\\f\n"},  // an unknown size is written as 0
    };
    for (const TCase& item : Cases) {
        SCOPED_TRACE(item.Line);
        TInstallLog log;
        log.Files = {Logged("C:\\f", item.Size, item.Crc)};
        EXPECT_EQ(FormatInstallLog(log), item.Line);
        TInstallLog back;
        ASSERT_TRUE(ParseInstallLog(item.Line, back));
        ASSERT_EQ(back.Files.size(), 1u);
        EXPECT_EQ(back.Files[0].Facts.Size, item.Size < 0 ? 0 : item.Size);
        EXPECT_EQ(back.Files[0].Facts.Crc, item.Crc);
    }
    // The largest size there is: written in full, though a record holds 18 digits at most.
    TInstallLog largest;
    largest.Files = {Logged("C:\\f", INT64_MAX, 0)};
    EXPECT_EQ(FormatInstallLog(largest), "F 9223372036854775807 00000000 C:\\f\n");
    TInstallLog lower;  // hexadecimal digits in either case
    ASSERT_TRUE(ParseInstallLog("F 7 00abcdef C:\\f\n", lower));
    EXPECT_EQ(lower.Files.at(0).Facts.Crc, 0x00ABCDEFu);
}

TEST(InstallLogTest, RefusesDamagedLines) {
    const char* const Damaged[] = {
        "X C:\\file",
        "F 12 89ABCDEF",          // no path
        "F 12 89ABCDE C:\\file",  // seven digits
        "F -12 89ABCDEF C:\\file",
        "F 12 89ABCDEG C:\\file",
        "F 1234567890123456789 89ABCDEF C:\\file",
        "D ",
        "F",
        "F  12 89ABCDEF C:\\file",  // no size
        "F 12a 89ABCDEF C:\\file",
        "F 12 89ABCDEF0 C:\\file",  // nine digits
        "F 12 89ABCDEF ",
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

// A record that many reinstalls have grown to 20,000 lines, merged with the next one (setup
// compared every pair of paths, for minutes). The result is the same as ever: the newer lines
// first, then each earlier file this installation did not name, once, in its first place, and
// the earlier folders it did not create before its own.
TEST(InstallLogTest, MergesLongRecordsInTheSameOrder) {
    constexpr int Count = 5000;
    const auto name = [](const char* folder, int i) {
        return std::string(folder) + "\\file" + std::to_string(i) + ".txt";
    };
    TInstallLog older;
    TInstallLog newer;
    for (int i = 0; i < 2 * Count; i++) {
        older.Files.push_back(Logged(name("C:\\LT", i), i, 1));
        older.Folders.push_back(name("C:\\LT\\Folders", i));
    }
    older.Files.push_back(Logged(name("C:\\LT", 7), 7, 2));  // the same file again, later
    // The second half again, spelt another way, and as many new ones.
    for (int i = Count; i < 3 * Count; i++) {
        newer.Files.push_back(Logged(name("c:/lt", i), i, 3));
        newer.Folders.push_back(name("C:/LT/FOLDERS", i) + "/");
    }
    const TInstallLog merged = MergeInstallLogs(newer, older);

    std::vector<std::string> files;
    for (const TLoggedFile& file : newer.Files)
        files.push_back(file.Path);
    for (int i = 0; i < Count; i++)
        files.push_back(name("C:\\LT", i));
    std::vector<std::string> mergedFiles;
    for (const TLoggedFile& file : merged.Files)
        mergedFiles.push_back(file.Path);
    EXPECT_EQ(mergedFiles, files);
    ASSERT_EQ(merged.Files.size(), files.size());
    EXPECT_EQ(merged.Files[2 * Count + 7].Facts.Crc, 1u);  // the first line for a path counts
    EXPECT_EQ(merged.Files[0].Facts.Crc, 3u);

    std::vector<std::string> folders(older.Folders.begin(), older.Folders.begin() + Count);
    folders.insert(folders.end(), newer.Folders.begin(), newer.Folders.end());
    EXPECT_EQ(merged.Folders, folders);
}

TEST(FileFactsTest, SizeAndCrc32OfAFile) {
    TTempFolder folder;
    const std::string path = folder.File("check.txt");
    ASSERT_TRUE(
        WriteWholeFile(path, std::vector<uint8_t>{'1', '2', '3', '4', '5', '6', '7', '8', '9'}));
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
