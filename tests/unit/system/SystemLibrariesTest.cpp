// Libraries from the system folder only: real loads under Wine, against the prefix's own
// system folder.
#ifdef _WIN32

#include <windows.h>

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "SystemLibraries_win32.h"

namespace {

std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string SystemFolder() {
    char folder[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryA(folder, sizeof(folder));
    return std::string(folder, length);
}

std::string ModulePath(HMODULE module) {
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(module, path, sizeof(path));
    return std::string(path, length);
}

TEST(SystemLibrariesTest, PathsAreInTheSystemFolder) {
    EXPECT_EQ(SystemFilePath("rundll32.exe"), SystemFolder() + "\\rundll32.exe");
    EXPECT_EQ(SystemFilePath("RICHED32.DLL"), SystemFolder() + "\\RICHED32.DLL");
}

TEST(SystemLibrariesTest, LibrariesComeFromTheSystemFolder) {
    RestrictLibrarySearch();
    for (const char* name : {"RICHED32.DLL", "comctl32.dll", "winmm.dll"}) {
        SCOPED_TRACE(name);
        HMODULE library = LoadSystemLibrary(name);
        ASSERT_NE(library, nullptr);
        EXPECT_EQ(Lower(ModulePath(library)), Lower(SystemFolder() + "\\" + name));
        FreeLibrary(library);
    }
}

TEST(SystemLibrariesTest, AMissingLibraryOrEntryIsNull) {
    EXPECT_EQ(LoadSystemLibrary("no-such-library.dll"), nullptr);
    EXPECT_EQ(SystemLibraryEntry("no-such-library.dll", "Anything"), nullptr);
    EXPECT_EQ(SystemLibraryEntry("winmm.dll", "NoSuchEntry"), nullptr);
    EXPECT_NE(SystemEntry<decltype(&PlaySoundA)>("winmm.dll", "PlaySoundA"), nullptr);
}

// After the restriction, a bare name is looked for in the system folder only: a DLL of that
// name in the current folder (where downloads land) is not loaded.
TEST(SystemLibrariesTest, TheCurrentFolderIsNotSearched) {
    RestrictLibrarySearch();
    char temp[MAX_PATH] = {};
    ASSERT_GT(GetTempPathA(sizeof(temp), temp), 0u);
    const std::string folder = std::string(temp) + "lt-current-folder-test";
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string planted = folder + "\\lt-planted-test.dll";
    // Any real DLL will do as the planted one: a copy of the system's version.dll.
    ASSERT_TRUE(CopyFileA(SystemFilePath("version.dll").c_str(), planted.c_str(), FALSE));
    char previous[MAX_PATH] = {};
    GetCurrentDirectoryA(sizeof(previous), previous);
    ASSERT_TRUE(SetCurrentDirectoryA(folder.c_str()));

    HMODULE loaded = LoadLibraryA("lt-planted-test.dll");

    SetCurrentDirectoryA(previous);
    if (loaded)
        FreeLibrary(loaded);
    DeleteFileA(planted.c_str());
    RemoveDirectoryA(folder.c_str());
    EXPECT_EQ(loaded, nullptr) << "loaded from the current folder";
}

}  // namespace

#endif
