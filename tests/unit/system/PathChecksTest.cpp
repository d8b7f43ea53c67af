// The path checks of the destination, the Start-menu group and the uninstaller's reading of
// the record (system/PathChecks): plain string rules, one table of cases each.
#include <gtest/gtest.h>

#include <string>

#include "PathChecks.h"

namespace {

constexpr size_t Limit = 20;

// The one rule for names, which the destination, the group and the record's paths all pass
// through. Each row a path that was accepted before the rule and then not written or removed
// as named ("LT." became LT, "NUL" the null device, "COM1" a serial port whose read never
// ends), or one that must stay accepted.
struct PathCase {
    const char* path;
    TPathProblem problem;
};
const PathCase NameCases[] = {
    {"C:\\Games\\Lunar tapestry", TPathProblem::None},
    {"C:\\Games\\LT\\", TPathProblem::None},  // one closing separator
    {"C:\\", TPathProblem::None},             // a root has no names
    {"\\\\server\\share\\LT", TPathProblem::None},
    {"Screen savers/Lunar", TPathProblem::None},  // relative, either slash
    {"C:\\Games\\.hidden", TPathProblem::None},
    {"C:\\Games\\LT..x", TPathProblem::None},
    {"C:\\Games\\CONSOLE", TPathProblem::None},  // device names only as a whole
    {"C:\\Games\\COM10", TPathProblem::None},
    {"C:\\Games\\COM0", TPathProblem::None},
    {"C:\\Games\\LPT", TPathProblem::None},
    {"C:\\Games\\nul-x.txt", TPathProblem::None},
    {"C:\\Games\\myAUX", TPathProblem::None},
    {"C:\\Games\\\\LT", TPathProblem::EmptyPart},
    {"C:\\Games\\LT\\\\", TPathProblem::EmptyPart},  // two closing separators
    {"C:\\\\", TPathProblem::EmptyPart},
    {"\\\\\\share\\LT", TPathProblem::EmptyPart},  // a share without a server
    {"\\\\", TPathProblem::EmptyPart},
    {"Tools\\\\Lunar", TPathProblem::EmptyPart},
    {"\\Tools", TPathProblem::EmptyPart},  // relative, leading separator
    {"", TPathProblem::EmptyPart},
    {"C:\\Games\\..\\Windows", TPathProblem::DotPart},
    {"C:\\Games\\.", TPathProblem::DotPart},
    {"...", TPathProblem::DotPart},
    {".. ", TPathProblem::DotPart},
    {"C:\\Games\\. .", TPathProblem::DotPart},
    {"C:\\Games\\LT.", TPathProblem::NameEnd},
    {"C:\\Games\\LT.\\Sub", TPathProblem::NameEnd},
    {"C:\\Games\\LT .", TPathProblem::NameEnd},
    {"C:\\ .", TPathProblem::NameEnd},
    {"C:\\Games\\LT ", TPathProblem::NameEnd},
    {" ", TPathProblem::NameEnd},
    {"\\\\server.\\share\\LT", TPathProblem::NameEnd},
    {"C:\\Games\\NUL", TPathProblem::DeviceName},
    {"C:\\Games\\nul.txt", TPathProblem::DeviceName},
    {"C:\\Games\\Con\\LT", TPathProblem::DeviceName},
    {"C:\\Games\\PRN.tar.gz", TPathProblem::DeviceName},
    {"C:\\Program Files\\Lunar tapestry\\COM1", TPathProblem::DeviceName},
    {"C:\\Program Files\\Lunar tapestry\\aux", TPathProblem::DeviceName},
    {"C:\\Games\\COM9.log", TPathProblem::DeviceName},
    {"C:\\Games\\com1 .log", TPathProblem::DeviceName},  // blanks before the dot too
    {"C:\\Games\\LPT1", TPathProblem::DeviceName},
    {"C:\\Games\\lpt9.x", TPathProblem::DeviceName},
    {"C:\\Games\\CONOUT$", TPathProblem::DeviceName},
    {"Tools\\COM3", TPathProblem::DeviceName},
    {"C:\\Ga?mes", TPathProblem::BadCharacter},
    {"C:\\Games:x", TPathProblem::BadCharacter},
    {"a*b", TPathProblem::BadCharacter},
    {"C:\\Ga<m>es", TPathProblem::BadCharacter},
    {"C:\\Ga|mes", TPathProblem::BadCharacter},
    {"C:\\Ga\"mes", TPathProblem::BadCharacter},
    {"C:\\Ga\x7fmes", TPathProblem::None},  // DEL is a name's character
    {"C:\\Ga\x1fmes", TPathProblem::BadCharacter},
    {"C:Games", TPathProblem::BadCharacter},  // a drive's colon only before "\\"
};

TEST(PathChecksTest, HoldsEveryNameToOneRule) {
    for (const PathCase& c : NameCases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(CheckPathNames(c.path), c.problem);
        EXPECT_EQ(IsPlainFullPath(c.path), c.problem == TPathProblem::None && IsFullPath(c.path));
    }
}

const PathCase FolderCases[] = {
    {"", TPathProblem::Empty},
    {"C:", TPathProblem::RootFolder},
    {"C:\\", TPathProblem::RootFolder},
    {"C:/", TPathProblem::RootFolder},
    {"q:/", TPathProblem::RootFolder},
    {"C:\\\\", TPathProblem::RootFolder},  // one closing separator too many is still the root
    {"\\\\server\\share", TPathProblem::RootFolder},
    {"//server/share/", TPathProblem::RootFolder},
    {"C:\\Games", TPathProblem::None},
    {"C:/Games/LT", TPathProblem::None},
    {"C:\\Games\\LT\\", TPathProblem::None},
    {"\\\\server\\share\\LT", TPathProblem::None},
    {"Games\\LT", TPathProblem::NotFullPath},
    {"\\Games\\LT", TPathProblem::NotFullPath},
    {"C:Games", TPathProblem::NotFullPath},
    {"1:\\Games", TPathProblem::NotFullPath},
    {"C:\\Games\\\\LT", TPathProblem::NotFullPath},
    {"C:\\Games\\LT\\\\", TPathProblem::NotFullPath},
    {"\\\\server", TPathProblem::NotFullPath},
    {"\\\\\\share\\LT", TPathProblem::NotFullPath},
    {" C:\\Games", TPathProblem::NotFullPath},
    {"C:\\Games\\..\\Windows", TPathProblem::DotPart},
    {"C:\\Games\\.", TPathProblem::DotPart},
    {"C:\\Games\\...\\LT", TPathProblem::DotPart},
    {"C:\\Games\\. .", TPathProblem::DotPart},
    {"\\\\.\\C:\\Games", TPathProblem::DotPart},
    {"C:\\Games\\LT.", TPathProblem::NameEnd},
    {"C:\\Games\\LT .", TPathProblem::NameEnd},
    {"C:\\ .", TPathProblem::NameEnd},
    {"C:\\Games\\NUL", TPathProblem::DeviceName},
    {"C:\\Games\\COM1.log\\LT", TPathProblem::DeviceName},
    {"C:\\Games\\.hidden", TPathProblem::None},
    {"C:\\Games\\LT..x", TPathProblem::None},
    {"C:\\Ga?mes", TPathProblem::BadCharacter},
    {"C:\\Games:x", TPathProblem::BadCharacter},
    {"C:\\Ga\"mes", TPathProblem::BadCharacter},
    {"C:\\Ga\tmes", TPathProblem::BadCharacter},
    {"C:\\Games\\ABCDEFGHIJK", TPathProblem::None},      // 20 characters: at the limit
    {"C:\\Games\\ABCDEFGHIJK\\", TPathProblem::None},    // its closing separator aside
    {"C:\\Games\\ABCDEFGHIJKL", TPathProblem::TooLong},  // 21
};

TEST(PathChecksTest, JudgesDestinationFolders) {
    for (const PathCase& c : FolderCases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(CheckInstallFolder(c.path, Limit), c.problem);
    }
}

// The group is written relative to the Programs folder; whatever would put its folder
// elsewhere (a drive, a leading separator, ".." as typed into the wizard's page) is refused.
const PathCase GroupCases[] = {
    {"Lunar tapestry", TPathProblem::None},
    {"Games\\Screen savers", TPathProblem::None},
    {"Games/Lunar", TPathProblem::None},
    {"a..b", TPathProblem::None},
    {"Games\\", TPathProblem::None},
    {"", TPathProblem::Empty},
    {"\\Games", TPathProblem::NotBelowFolder},
    {"/Games", TPathProblem::NotBelowFolder},
    {"C:\\Games", TPathProblem::NotBelowFolder},
    {"C:Games", TPathProblem::NotBelowFolder},
    {"\\\\server\\share\\Games", TPathProblem::NotBelowFolder},
    {"..", TPathProblem::NotBelowFolder},
    {".. ", TPathProblem::NotBelowFolder},
    {"...", TPathProblem::NotBelowFolder},
    {".", TPathProblem::NotBelowFolder},
    {"..\\..\\..\\Outside", TPathProblem::NotBelowFolder},
    {"Games\\..\\..", TPathProblem::NotBelowFolder},
    {"Games/../x", TPathProblem::NotBelowFolder},
    {"Tools\\\\Lunar", TPathProblem::EmptyPart},
    {" ", TPathProblem::NameEnd},
    {"Games\\Lunar.", TPathProblem::NameEnd},
    {"Games\\NUL", TPathProblem::DeviceName},
    {"aux.lnk", TPathProblem::DeviceName},
    {"a*b", TPathProblem::BadCharacter},
    {"Games:x", TPathProblem::BadCharacter},
};

TEST(PathChecksTest, JudgesStartMenuGroups) {
    for (const PathCase& c : GroupCases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(CheckGroupName(c.path), c.problem);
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
    {"C:\\Games\\LT", "C:\\Games\\LT", false},  // the folder itself
    {"C:\\Games\\LT\\", "C:\\Games\\LT", false},
    {"C:\\Games\\LTX\\Readme.txt", "C:\\Games\\LT", false},
    {"C:\\Games\\LT\\..\\..\\Windows\\win.ini", "C:\\Games\\LT", false},
    {"C:\\Games\\LT\\.\\Readme.txt", "C:\\Games\\LT", false},
    {"LT\\Readme.txt", "LT", false},  // relative paths are inside nothing
    {"C:\\Readme.txt", "C:\\", true},
    {"C:\\Readme.txt", "C:", true},
    {"D:\\Games\\LT\\Readme.txt", "C:\\Games\\LT", false},
    {"\\\\server\\share\\LT\\Readme.txt", "\\\\server\\share\\LT", true},
    {"C:\\Games\\LT\\Read?me.txt", "C:\\Games\\LT", false},
    // A record's line that names a device or a name the system shortens is no file inside.
    {"C:\\Games\\LT\\COM1", "C:\\Games\\LT", false},
    {"C:\\Games\\LT\\aux.txt", "C:\\Games\\LT", false},
    {"C:\\Games\\LT\\Readme.txt.", "C:\\Games\\LT", false},
    {"C:\\Games\\LT\\Readme.txt", "C:\\Games\\LT.", false},
};

TEST(PathChecksTest, TellsWhatLiesInsideAFolder) {
    for (const InsideCase& c : InsideCases) {
        SCOPED_TRACE(std::string(c.path) + " in " + c.folder);
        EXPECT_EQ(IsInsideFolder(c.path, c.folder), c.inside);
    }
}

TEST(PathChecksTest, WritesPathsAsTheSystemOpensThem) {
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\Games\\LT", "C:\\Games\\LT"},
        {"C:\\Games\\LT.\\LTRemove.exe", "C:\\Games\\LT\\LTRemove.exe"},
        {"C:\\Games\\LT . \\x. .", "C:\\Games\\LT\\x"},
        {"C:/Games/LT./", "C:/Games/LT/"},
        {"C:\\Games\\..\\LT", "C:\\Games\\..\\LT"},  // "." and ".." parts are left alone
        {"C:\\Games\\.\\LT.", "C:\\Games\\.\\LT"},
        {"C:\\Games\\.hidden", "C:\\Games\\.hidden"},
        {"\\\\server.\\share \\LT", "\\\\server\\share\\LT"},
        {"", ""},
    };
    for (const auto& [path, opened] : cases)
        EXPECT_EQ(AsOpened(path), opened) << path;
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
