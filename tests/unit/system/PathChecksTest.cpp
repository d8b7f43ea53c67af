// The path checks of the destination page and of the uninstaller (system/PathChecks): plain
// string rules, one table of cases each.
#include <gtest/gtest.h>

#include <string>

#include "PathChecks.h"

namespace {

constexpr size_t Limit = 20;

struct FolderCase {
    const char* path;
    TFolderProblem problem;
};
const FolderCase FolderCases[] = {
    {"", TFolderProblem::Empty},
    {"C:", TFolderProblem::RootFolder},
    {"C:\\", TFolderProblem::RootFolder},
    {"C:/", TFolderProblem::RootFolder},
    {"q:/", TFolderProblem::RootFolder},
    {"C:\\\\", TFolderProblem::RootFolder},  // one closing separator too many is still the root
    {"\\\\server\\share", TFolderProblem::RootFolder},
    {"//server/share/", TFolderProblem::RootFolder},
    {"C:\\Games", TFolderProblem::None},
    {"C:/Games/LT", TFolderProblem::None},
    {"C:\\Games\\LT\\", TFolderProblem::None},
    {"\\\\server\\share\\LT", TFolderProblem::None},
    {"Games\\LT", TFolderProblem::NotFullPath},
    {"\\Games\\LT", TFolderProblem::NotFullPath},
    {"C:Games", TFolderProblem::NotFullPath},
    {"1:\\Games", TFolderProblem::NotFullPath},
    {"C:\\Games\\\\LT", TFolderProblem::NotFullPath},
    {"C:\\Games\\LT\\\\", TFolderProblem::NotFullPath},
    {"\\\\server", TFolderProblem::NotFullPath},
    {"\\\\\\share\\LT", TFolderProblem::NotFullPath},
    {" C:\\Games", TFolderProblem::NotFullPath},
    {"C:\\Games\\..\\Windows", TFolderProblem::DotPart},
    {"C:\\Games\\.", TFolderProblem::DotPart},
    {"C:\\Games\\...\\LT", TFolderProblem::DotPart},
    {"C:\\Games\\. .", TFolderProblem::DotPart},
    {"\\\\.\\C:\\Games", TFolderProblem::DotPart},
    {"C:\\Games\\.hidden", TFolderProblem::None},
    {"C:\\Games\\LT..x", TFolderProblem::None},
    {"C:\\Ga?mes", TFolderProblem::BadCharacter},
    {"C:\\Games:x", TFolderProblem::BadCharacter},
    {"C:\\Ga\"mes", TFolderProblem::BadCharacter},
    {"C:\\Ga\tmes", TFolderProblem::BadCharacter},
    {"C:\\Games\\ABCDEFGHIJK", TFolderProblem::None},         // 20 characters: at the limit
    {"C:\\Games\\ABCDEFGHIJK\\", TFolderProblem::None},       // its closing separator aside
    {"C:\\Games\\ABCDEFGHIJKL", TFolderProblem::TooLong},     // 21
};

TEST(PathChecksTest, JudgesDestinationFolders) {
    for (const FolderCase& c : FolderCases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(CheckInstallFolder(c.path, Limit), c.problem);
    }
}

struct InsideCase {
    const char* path;
    const char* folder;
    bool inside;
};
const InsideCase InsideCases[] = {
    {"C:\\Games\\LT\\Readme.txt", "C:\\Games\\LT", true},
    {"c:/games/lt/Readme.txt", "C:\\GAMES\\LT\\", true},
    {"C:\\Games\\LT\\Sub\\Readme.txt", "C:\\Games\\LT", true},
    {"C:\\Games\\LT", "C:\\Games\\LT", false},       // the folder itself
    {"C:\\Games\\LT\\", "C:\\Games\\LT", false},
    {"C:\\Games\\LTX\\Readme.txt", "C:\\Games\\LT", false},
    {"C:\\Games\\LT\\..\\..\\Windows\\win.ini", "C:\\Games\\LT", false},
    {"C:\\Games\\LT\\.\\Readme.txt", "C:\\Games\\LT", false},
    {"LT\\Readme.txt", "LT", false},                 // relative paths are inside nothing
    {"C:\\Readme.txt", "C:\\", true},
    {"C:\\Readme.txt", "C:", true},
    {"D:\\Games\\LT\\Readme.txt", "C:\\Games\\LT", false},
    {"\\\\server\\share\\LT\\Readme.txt", "\\\\server\\share\\LT", true},
    {"C:\\Games\\LT\\Read?me.txt", "C:\\Games\\LT", false},
};

TEST(PathChecksTest, TellsWhatLiesInsideAFolder) {
    for (const InsideCase& c : InsideCases) {
        SCOPED_TRACE(std::string(c.path) + " in " + c.folder);
        EXPECT_EQ(IsInsideFolder(c.path, c.folder), c.inside);
    }
}

TEST(PathChecksTest, WritesFoldersOneWay) {
    EXPECT_EQ(WithBackslashes("C:/Games/LT"), "C:\\Games\\LT");
    EXPECT_EQ(NormalFolder("C:/Games/LT/"), "C:\\Games\\LT");
    EXPECT_EQ(NormalFolder("C:"), "C:\\");
    EXPECT_EQ(NormalFolder("C:/"), "C:\\");
    EXPECT_TRUE(IsSamePath("c:/games/lt/", "C:\\Games\\LT"));
    EXPECT_FALSE(IsSamePath("C:\\Games\\LT", "C:\\Games\\LT2"));
}

}  // namespace
