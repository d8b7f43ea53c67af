/*
 * Tests the Windows shortcut helpers: reading the Programs and Program Files folders from the
 * registry, and writing .lnk shell links that are checked by parsing the written file with
 * ReadShellLink. The registry tests change real values of the prefix through TScopedRegistryValue,
 * which puts each one back in its destructor. Nested scopes therefore stack: an inner value
 * overrides the outer one until its block ends. Each shell-link test runs between CoInitialize in
 * SetUp and CoUninitialize in TearDown.
 */
#ifdef _WIN32

#include <gtest/gtest.h>

#include <objbase.h>

#include "Shortcuts_win32.h"
#include "support/ShellLinkReader.h"
#include "support/TestFiles.h"

namespace {

// Sets a value of the test prefix's registry for one test and puts the old one back after it.
class TScopedRegistryValue {
public:
    // Opens or creates the key with full access and saves the old value and its type into a
    // 1024-byte buffer. It then writes the text with its terminating NUL, hence size + 1.
    TScopedRegistryValue(HKEY root,
                         const char* key,
                         const char* name,
                         DWORD type,
                         const std::string& text)
        : FName(name) {
        RegCreateKeyExA(root, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &FKey, nullptr);
        // In and out: the buffer's size goes in, and the old value's byte count comes out and is
        // kept for the restore.
        DWORD size = sizeof(FOld);
        FHadOld = RegQueryValueExA(FKey, name, nullptr, &FOldType, FOld, &size) == ERROR_SUCCESS;
        FOldSize = size;
        RegSetValueExA(FKey, name, 0, type, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>(text.size() + 1));
    }
    // Writes back the saved value, or deletes the value when none existed before.
    ~TScopedRegistryValue() {
        if (FHadOld)
            RegSetValueExA(FKey, FName.c_str(), 0, FOldType, FOld, FOldSize);
        else
            RegDeleteValueA(FKey, FName.c_str());
        RegCloseKey(FKey);
    }
    // Two copies would restore the same value twice and close the same key twice.
    TScopedRegistryValue(const TScopedRegistryValue&) = delete;
    TScopedRegistryValue& operator=(const TScopedRegistryValue&) = delete;

private:
    HKEY FKey = nullptr;
    std::string FName;
    bool FHadOld = false;
    DWORD FOldType = 0, FOldSize = 0;
    BYTE FOld[1024];
};

constexpr char ShellFolders[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr char CurrentVersion[] = "Software\\Microsoft\\Windows\\CurrentVersion";

// "Common Programs" is used when it is a non-empty REG_SZ. When it is empty, or stored as
// REG_EXPAND_SZ, the user's "Programs" is used instead.
TEST(SystemFoldersTest, CommonProgramsWinsAndTheUsersProgramsServesOtherwise) {
    TScopedRegistryValue common(HKEY_LOCAL_MACHINE, ShellFolders, "Common Programs", REG_SZ,
                                "C:\\All\\Programs");
    TScopedRegistryValue user(HKEY_CURRENT_USER, ShellFolders, "Programs", REG_SZ,
                              "C:\\Mine\\Programs");
    EXPECT_EQ(GetProgramsFolder(), "C:\\All\\Programs");
    {
        // The inner value lasts until the brace. Its destructor puts back "C:\\All\\Programs"
        // before the next block.
        TScopedRegistryValue emptyCommon(HKEY_LOCAL_MACHINE, ShellFolders, "Common Programs",
                                         REG_SZ, "");
        EXPECT_EQ(GetProgramsFolder(), "C:\\Mine\\Programs");
    }
    {
        TScopedRegistryValue expandable(HKEY_LOCAL_MACHINE, ShellFolders, "Common Programs",
                                        REG_EXPAND_SZ, "%ProgramData%\\Programs");
        EXPECT_EQ(GetProgramsFolder(), "C:\\Mine\\Programs");
    }
}

// A REG_EXPAND_SZ value is not expanded: the result is empty.
TEST(SystemFoldersTest, ProgramFilesMustBeAPlainString) {
    EXPECT_EQ(GetProgramFilesFolder(), "C:\\Program Files");  // a fresh prefix's value
    TScopedRegistryValue expandable(HKEY_LOCAL_MACHINE, CurrentVersion, "ProgramFilesDir",
                                    REG_EXPAND_SZ, "%SystemDrive%\\Program Files");
    EXPECT_EQ(GetProgramFilesFolder(), "");
}

class ShellLinkTest : public ::testing::Test {
protected:
    void SetUp() override { CoInitialize(nullptr); }
    void TearDown() override { CoUninitialize(); }
    TTempFolder FFolder;
};

// The arguments go in this order: target, link file, description, arguments, icon. The icon index
// comes out as 0, and no working folder is written.
TEST_F(ShellLinkTest, WritesTheSettingsShortcut) {
    const std::string link = FFolder.File("Lunar Tapestry Settings.Lnk");
    const std::string saver = "C:\\windows\\Lunar Tapestry.scr";
    ASSERT_TRUE(SUCCEEDED(CreateShellLink("rundll32.exe", link, "Lunar Tapestry Settings",
                                          "desk.cpl,InstallScreenSaver " + saver, saver)));
    TShellLinkFields fields = ReadShellLink(ReadWholeFile(link));
    ASSERT_TRUE(fields.Valid);
    EXPECT_EQ(fields.Description, "Lunar Tapestry Settings");
    EXPECT_EQ(fields.Arguments, "desk.cpl,InstallScreenSaver " + saver);
    EXPECT_EQ(fields.IconLocation, saver);
    EXPECT_EQ(fields.IconIndex, 0);
    EXPECT_FALSE(fields.HasWorkingFolder);
    // A bare target name is resolved by the shell along the search path.
    EXPECT_NE(fields.TargetPath.find("rundll32.exe"), std::string::npos) << fields.TargetPath;
}

// Empty arguments and icon come back empty, as when they are left out of the link.
TEST_F(ShellLinkTest, EmptyArgumentsAndIconAreLeftOut) {
    const std::string link = FFolder.File("bare.lnk");
    ASSERT_TRUE(SUCCEEDED(CreateShellLink("rundll32.exe", link, "d", "", "")));
    TShellLinkFields fields = ReadShellLink(ReadWholeFile(link));
    ASSERT_TRUE(fields.Valid);
    EXPECT_EQ(fields.Arguments, "");
    EXPECT_EQ(fields.IconLocation, "");
}

// Fails both when the link's folder does not exist and when the link's name alone, 304 characters,
// is longer than MAX_PATH.
TEST_F(ShellLinkTest, AnUnwritableLinkPathFails) {
    EXPECT_TRUE(
        FAILED(CreateShellLink("rundll32.exe", FFolder.File("missing\\x.lnk"), "d", "", "")));
    EXPECT_TRUE(FAILED(CreateShellLink("rundll32.exe", FFolder.File(std::string(300, 'n') + ".lnk"),
                                       "d", "", "")));
}

}  // namespace

#endif
