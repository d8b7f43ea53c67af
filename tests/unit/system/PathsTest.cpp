/*
 * Tests the path helpers: splitting a path into folder and name, finding the executable's folder
 * and, on Windows, a drive's free space and the making and removing of folder chains under a fresh
 * temporary folder. Split cases are one table checked in a single loop. The folder-chain tests
 * share a fixture that gives each test its own TTempFolder as the base. MakeFolderChain takes both
 * of its strings by reference: it may trim one closing separator from the path, it sets the second
 * to the deepest folder that already existed, and on failure it removes the folders it made.
 */
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include "Paths.h"
#include "support/TestFiles.h"

namespace {

struct SplitCase {
    const char* path;
    const char* folder;
    const char* name;
};
// The split happens after the last slash or colon, and the folder keeps that character: "C:file"
// gives "C:" and "file". A path with no separator gives an empty folder, and a path that ends in a
// separator gives an empty name.
const SplitCase SplitCases[] = {
    {"C:\\Dir\\file.txt", "C:\\Dir\\", "file.txt"},
    {"C:file", "C:", "file"},
    {"plain.txt", "", "plain.txt"},
    {"C:\\Dir\\", "C:\\Dir\\", ""},
    {"a/b/c.scr", "a/b/", "c.scr"},
    {"mixed\\sep/name", "mixed\\sep/", "name"},
    {"", "", ""},
};

TEST(PathsTest, SplitsAtTheLastSlashOrColon) {
    for (const SplitCase& c : SplitCases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FolderOfPath(c.path), c.folder);
        EXPECT_EQ(NameOfPath(c.path), c.name);
    }
}

// A colon ends a folder in SplitCases, yet it is not a separator.
TEST(PathsTest, OnlySlashesAreSeparators) {
    EXPECT_TRUE(IsSlash('/'));
    EXPECT_TRUE(IsSlash('\\'));
    EXPECT_FALSE(IsSlash(':'));
    EXPECT_FALSE(IsSlash('a'));
}

// The test binary is named system_tests, with ".exe" only when the folder is written with
// backslashes. PathBesideExe drops every folder of its argument: "deep\\folder\\Lunar.scr" becomes
// the exe's folder plus "Lunar.scr".
TEST(PathsTest, PathBesideExeKeepsOnlyTheName) {
    const std::string folder = ExeFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(IsSlash(folder.back()));
    EXPECT_TRUE(FileExists(folder + "system_tests" +
                           (folder.find('\\') != std::string::npos ? ".exe" : "")));
    EXPECT_EQ(PathBesideExe("deep\\folder\\Lunar.scr"), folder + "Lunar.scr");
    EXPECT_EQ(PathBesideExe("plain.txt"), folder + "plain.txt");
}

#ifdef _WIN32

// DriveFreeSpace returns 0 for unknown, so a nonzero value is all the test can require of a drive
// that exists.
TEST(DriveFreeSpaceTest, AsksTheRightRoot) {
    const uint32_t systemDrive = DriveFreeSpace("C:\\");
    EXPECT_NE(systemDrive, 0u);
    EXPECT_NE(DriveFreeSpace("C:\\windows\\system32"), 0u);
    // A doubled backslash after the start: 0 without asking the system.
    EXPECT_EQ(DriveFreeSpace("C:\\\\windows"), 0u);
    // Only a backslash marks a drive root; otherwise the current directory's drive counts.
    char current[MAX_PATH];
    ASSERT_NE(GetCurrentDirectoryA(sizeof(current), current), 0u);
    // "Q:/Games" has no backslash after the drive, so it is not taken as the root of Q. The
    // current directory's drive answers, and the result is nonzero even though "Q:\\nothing" below
    // gives 0. The message shows that directory if the check fails.
    EXPECT_NE(DriveFreeSpace("Q:/Games"), 0u) << "current directory " << current;
    // A network path without a share, or on a drive that does not exist: unknown.
    EXPECT_EQ(DriveFreeSpace("\\\\"), 0u);
    EXPECT_EQ(DriveFreeSpace("\\\\server"), 0u);
    EXPECT_EQ(DriveFreeSpace("Q:\\nothing"), 0u);
}

class FolderChainTest : public ::testing::Test {
protected:
    std::string Base() const { return FFolder.Path().string(); }
    // True only for an existing directory: a missing path or a plain file gives false.
    bool IsFolder(const std::string& path) const {
        DWORD attributes = GetFileAttributesA(path.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    }
    TTempFolder FFolder;
};

// A folder that already exists and both spellings of a drive root are returned unchanged and
// reported as existing. An empty path succeeds without touching the existing string.
TEST_F(FolderChainTest, ExistingFolderAndDriveRoots) {
    struct Case {
        std::string path, expectExisting;
    };
    const Case cases[] = {{Base(), Base()}, {"C:", "C:"}, {"C:\\", "C:\\"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string path = c.path, existing = "untouched";
        EXPECT_TRUE(MakeFolderChain(path, existing));
        EXPECT_EQ(existing, c.expectExisting);
        EXPECT_EQ(path, c.path);
    }
    std::string empty, existing = "untouched";
    EXPECT_TRUE(MakeFolderChain(empty, existing));
    EXPECT_EQ(existing, "untouched");
}

// Only one closing separator is trimmed: "\\Two\\\\" keeps "\\Two\\", and the folder is still
// made. Existing is the base because Tarvik did not exist before.
TEST_F(FolderChainTest, CreatesTheMissingTailAndTrimsOneSeparator) {
    std::string path = Base() + "\\Tarvik\\Lunar\\";
    std::string existing;
    ASSERT_TRUE(MakeFolderChain(path, existing));
    EXPECT_EQ(path, Base() + "\\Tarvik\\Lunar");
    EXPECT_EQ(existing, Base());
    EXPECT_TRUE(IsFolder(Base() + "\\Tarvik\\Lunar"));

    std::string doubled = Base() + "\\Two\\\\";
    ASSERT_TRUE(MakeFolderChain(doubled, existing));
    EXPECT_EQ(doubled, Base() + "\\Two\\");
    EXPECT_TRUE(IsFolder(Base() + "\\Two"));
}

// Neither a file nor a hidden folder is accepted as the parent. The call fails before setting
// existing and creates nothing below it.
TEST_F(FolderChainTest, RefusesAPathUnderAFileOrAHiddenFolder) {
    const std::string file = Base() + "\\plain.txt";
    ASSERT_TRUE(WriteWholeFile(file, {1, 2, 3}));
    const std::string hidden = Base() + "\\hidden";
    ASSERT_TRUE(CreateDirectoryA(hidden.c_str(), nullptr));
    ASSERT_TRUE(SetFileAttributesA(hidden.c_str(), FILE_ATTRIBUTE_HIDDEN));
    for (const std::string& parent : {file, hidden}) {
        SCOPED_TRACE(parent);
        std::string path = parent + "\\sub\\dir", existing = "untouched";
        EXPECT_FALSE(MakeFolderChain(path, existing));
        EXPECT_EQ(existing, "untouched");
        EXPECT_FALSE(IsFolder(parent + "\\sub"));
    }
}

// Existing is already set to A when the last part fails. B, made by this call, is removed, while
// A, which existed before, stays.
TEST_F(FolderChainTest, AFailedCreationRemovesWhatItMade) {
    const std::string a = Base() + "\\A";
    ASSERT_TRUE(CreateDirectoryA(a.c_str(), nullptr));
    // '|' is not allowed in names: B is created, then the last component fails.
    std::string path = a + "\\B\\bad|name", existing;
    EXPECT_FALSE(MakeFolderChain(path, existing));
    EXPECT_EQ(existing, a);
    EXPECT_FALSE(IsFolder(a + "\\B"));
    EXPECT_TRUE(IsFolder(a));  // what existed before stays, even empty
}

// Removal climbs from R upward: R and Q are empty and go, and P holds content.txt, so it stays.
// The second call leaves P as well.
TEST_F(FolderChainTest, RemoveFolderChainStopsAtAFolderWithContent) {
    const std::string kept = Base() + "\\P";
    std::string path = kept + "\\Q\\R", existing;
    ASSERT_TRUE(MakeFolderChain(path, existing));
    ASSERT_TRUE(WriteWholeFile(kept + "\\content.txt", {1}));
    RemoveFolderChain(path, Base());
    EXPECT_FALSE(IsFolder(kept + "\\Q"));
    EXPECT_TRUE(IsFolder(kept));
    RemoveFolderChain(kept, "no such root");
    EXPECT_TRUE(IsFolder(kept));
}

#endif

}  // namespace
