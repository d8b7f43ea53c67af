// ltarc pack as the user meets it: exit codes, messages, and never a partial archive.
#include <gtest/gtest.h>

#include <ctime>

#include "Commands.h"
#include "PackerTestData.h"
#include "SourceFile.h"
#include "support/TestFiles.h"

namespace {

using namespace PackerTest;

// Builds a main-style argv that is null-terminated and points into the by-value args, so the
// strings outlive the call and their data() stays writable.
int RunPack(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    return RunPackCommand(static_cast<int>(args.size()), argv.data());
}

class PackCommandTest : public ::testing::Test {
protected:
    // Both inputs come from seeded generators, so a test can regenerate the exact bytes to compare
    // with what it extracts.
    void SetUp() override {
        ASSERT_TRUE(WriteWholeFile(FFolder.File("a.txt"), TextLike(20000, 1)));
        ASSERT_TRUE(WriteWholeFile(FFolder.File("b.bin"), RandomBytes(700, 2)));
    }
    TTempFolder FFolder;
};

TEST_F(PackCommandTest, PacksFilesThatExtractAgain) {
    // Entries are named by their paths as given, so the files are given from their folder.
    const std::filesystem::path before = std::filesystem::current_path();
    // Entry names are the paths as given, so packing runs from inside the folder; the old folder
    // is restored before the assertion so that a failed status can't leave the process there.
    std::filesystem::current_path(FFolder.Path());
    const int status = RunPack({"-m4", "out.rar", "a.txt", "b.bin"});
    std::filesystem::current_path(before);
    ASSERT_EQ(status, 0);
    EXPECT_FALSE(FileExists(FFolder.File("out.rar.partial")));
    const TExtracted extracted =
        ExtractThroughRun(ReadWholeFile(FFolder.File("out.rar")), {"a.txt", "b.bin"});
    // The extracted files come back in the order of the names passed.
    EXPECT_EQ(extracted.Result, 0);
    EXPECT_EQ(extracted.Files[0], TextLike(20000, 1));
    EXPECT_EQ(extracted.Files[1], RandomBytes(700, 2));
}

struct FailureCase {
    const char* name;
    std::vector<std::string> args;  // "@" stands for the temporary folder
    int status;
};

TEST_F(PackCommandTest, FailuresLeaveNoArchiveBehind) {
    // Argument errors exit with 2 and failures met while packing exit with 1; every case must
    // leave neither the archive nor its .partial file.
    const FailureCase cases[] = {
        {"no arguments", {}, 2},
        {"no files", {"@/out.rar"}, 2},
        {"unknown option", {"--frobnicate", "@/out.rar", "@/a.txt"}, 2},
        {"level out of range", {"-m9", "@/out.rar", "@/a.txt"}, 2},
        {"solid and stored", {"--solid", "--store", "@/out.rar", "@/a.txt"}, 2},
        {"missing input", {"@/out.rar", "@/a.txt", "@/missing.txt"}, 1},
        {"input is a folder", {"@/out.rar", "@"}, 1},
        {"output folder missing", {"@/no/such/out.rar", "@/a.txt"}, 1},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args;
        for (std::string arg : c.args) {
            // A leading '@' becomes the folder path, and "@" alone becomes the folder itself.
            if (arg[0] == '@')
                arg = FFolder.Path().string() + arg.substr(1);
            args.push_back(arg);
        }
        EXPECT_EQ(RunPack(args), c.status);
        EXPECT_FALSE(FileExists(FFolder.File("out.rar")));
        EXPECT_FALSE(FileExists(FFolder.File("out.rar.partial")));
    }
}

TEST_F(PackCommandTest, AFailedRunKeepsTheArchiveThatWasThere) {
    const std::string archive = FFolder.File("out.rar");
    ASSERT_EQ(RunPack({archive, FFolder.File("a.txt")}), 0);
    const Bytes before = ReadWholeFile(archive);
    // The second run fails on its missing input, and the archive from the first run must still be
    // there byte for byte.
    EXPECT_EQ(RunPack({archive, FFolder.File("a.txt"), FFolder.File("missing.txt")}), 1);
    EXPECT_EQ(ReadWholeFile(archive), before);
}

TEST_F(PackCommandTest, HelpSucceeds) {
    EXPECT_EQ(RunPack({"--help"}), 0);
}

struct NameCase {
    const char* path;
    const char* entry;
};

// Separators become backslashes, and a leading "./", "/" or drive prefix is dropped.
TEST(SourceFile, EntryNamesUseBackslashesAndDropRoots) {
    const NameCase cases[] = {
        {"Readme.txt", "Readme.txt"},
        {"payload/Lunar Tapestry.scr", "payload\\Lunar Tapestry.scr"},
        {"./data/x.dat", "data\\x.dat"},
        {"/abs/file", "abs\\file"},
        {"C:\\dir\\file", "dir\\file"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Packer::EntryNameFor(c.path), c.entry);
    }
}

TEST(SourceFile, DosTimeIsLocalTimeInDosFields) {
    std::tm local{};
    local.tm_year = 2003 - 1900;
    local.tm_mon = 6 - 1;
    local.tm_mday = 15;
    local.tm_hour = 13;
    local.tm_min = 45;
    local.tm_sec = 31;
    local.tm_isdst = -1;
    // The moment is built from local fields with tm_isdst -1 so mktime picks daylight saving,
    // which keeps the expected DOS fields the same in any time zone.
    const std::time_t moment = std::mktime(&local);
    // 2003-06-15 13:45:30 (seconds are kept in steps of two)
    const uint32_t expected = ((23u << 9 | 6u << 5 | 15u) << 16) | (13u << 11 | 45u << 5 | 15u);
    EXPECT_EQ(Packer::DosTimeOf(moment), expected);
    // Time 0 falls before 1980 and is clamped to day 1 (bit 16) and month 1 (bit 21) of year
    // offset 0, at midnight.
    EXPECT_EQ(Packer::DosTimeOf(0), (1u << 16) | (1u << 21));  // before 1980: the first day
}

}  // namespace
