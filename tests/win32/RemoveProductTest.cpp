// The uninstaller's removal (uninstall/RemoveProduct_win32) on a made-up install in the test's
// own prefix: real files, folders, registry keys and the real Programs folder.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "InstallRecord_win32.h"
#include "PayloadFiles.h"
#include "ProductTexts.h"
#include "Registry_win32.h"
#include "RemoveProduct_win32.h"
#include "Shortcuts_win32.h"

namespace {

const char TestRoot[] = "C:\\lt-remove-test";

bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void WriteTextFile(const std::string& path, const std::string& text) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

void SetString(HKEY root, const std::string& key, const char* name, const std::string& value) {
    HKEY opened = nullptr;
    ASSERT_EQ(RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &opened,
                              nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(opened, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
    RegCloseKey(opened);
}

bool KeyExists(HKEY root, const std::string& key) {
    HKEY opened = nullptr;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return false;
    RegCloseKey(opened);
    return true;
}

std::string ChosenScreenSaver() {
    char value[MAX_PATH] = {};
    DWORD size = sizeof(value);
    if (RegGetValueA(HKEY_CURRENT_USER, "Control Panel\\Desktop", "SCRNSAVE.EXE", RRF_RT_REG_SZ,
                     nullptr, value, &size) != ERROR_SUCCESS)
        return "";
    return value;
}

// An install as setup leaves it, under TestRoot, with the group `group` in the Programs folder.
struct TFakeInstall {
    std::string Folder = std::string(TestRoot) + "\\Lunar tapestry";
    std::string Saver = std::string(TestRoot) + "\\windows\\" + ScreenSaverFileName;
    std::string Group;
    std::string GroupFolder;

    explicit TFakeInstall(const std::string& group) : Group(group) {
        CreateDirectoryA(TestRoot, nullptr);
        CreateDirectoryA(Folder.c_str(), nullptr);
        CreateDirectoryA((std::string(TestRoot) + "\\windows").c_str(), nullptr);
        for (const char* name : InstallFolderFiles)
            WriteTextFile(Folder + "\\" + name, name);
        WriteTextFile(Saver, "saver");
        GroupFolder = GetProgramsFolder() + "\\" + Group;
        for (size_t at = Group.find('\\'); at != std::string::npos; at = Group.find('\\', at + 1))
            CreateDirectoryA((GetProgramsFolder() + "\\" + Group.substr(0, at)).c_str(), nullptr);
        CreateDirectoryA(GroupFolder.c_str(), nullptr);
        WriteTextFile(GroupFolder + "\\" + SettingsShortcutName, "link");
        SetString(HKEY_LOCAL_MACHINE, ProductKey, "InstallDir", Folder + "\\");
        SetString(HKEY_LOCAL_MACHINE, ProductKey, "ShellFolder", Group);
        const std::string appPaths = std::string(AppPathsKey) + "\\" + ScreenSaverFileName;
        SetString(HKEY_LOCAL_MACHINE, appPaths, "", Saver);
        SetString(HKEY_LOCAL_MACHINE, appPaths, "Path", Folder);
        SetString(HKEY_LOCAL_MACHINE, UninstallKey, "DisplayName", "Lunar Tapestry screen saver");
    }
};

TEST(RemoveProduct, RemovesWhatSetupMadeKeepsTheUsersAndListsWhatItCannot) {
    TFakeInstall install("Lunar tapestry");
    const std::string userFile = install.Folder + "\\My notes.txt";
    WriteTextFile(userFile, "mine");
    SetString(HKEY_CURRENT_USER, "Control Panel\\Desktop", "SCRNSAVE.EXE", install.Saver);
    // A file held open without sharing cannot be deleted: it must be listed, not forgotten.
    const std::string heldPath = install.Folder + "\\" + InstallFolderFiles[1];
    HANDLE held = CreateFileA(heldPath.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);

    const TInstallRecord record = ReadInstallRecord();
    EXPECT_TRUE(record.ProductKeyFound);
    EXPECT_TRUE(record.UninstallKeyFound);
    EXPECT_EQ(record.InstallFolder, install.Folder);  // the trailing separator dropped
    EXPECT_EQ(record.ScreenSaverPath, install.Saver);
    const TRemovalOutcome outcome = RemoveProduct(record, "");
    CloseHandle(held);

    EXPECT_EQ(outcome.NotRemoved, std::vector<std::string>{heldPath});
    EXPECT_TRUE(outcome.FolderKeptForUserFiles);
    for (const char* name : InstallFolderFiles) {
        SCOPED_TRACE(name);
        const std::string path = install.Folder + "\\" + name;
        EXPECT_EQ(Exists(path), path == heldPath);
    }
    EXPECT_TRUE(Exists(userFile));
    EXPECT_FALSE(Exists(install.Saver));
    EXPECT_FALSE(Exists(install.GroupFolder));
    EXPECT_TRUE(Exists(GetProgramsFolder()));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, ProductKey));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tarvik"));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, UninstallKey));
    EXPECT_FALSE(
        KeyExists(HKEY_LOCAL_MACHINE, std::string(AppPathsKey) + "\\" + ScreenSaverFileName));
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, AppPathsKey));  // the system's own parent stays
    EXPECT_EQ(ChosenScreenSaver(), "");

    DeleteFileA(heldPath.c_str());
    DeleteFileA(userFile.c_str());
    RemoveDirectoryA(install.Folder.c_str());
}

TEST(RemoveProduct, LeavesWhatIsNotOurs) {
    // A group folder with the user's own link, a sibling key under the maker's key, another
    // screen saver chosen, and an App Paths entry edited to name a file that is not ours.
    TFakeInstall install("Tools\\Lunar tapestry");
    const std::string otherLink = install.GroupFolder + "\\Mine.lnk";
    WriteTextFile(otherLink, "link");
    SetString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tarvik\\Other product", "Kept", "yes");
    SetString(HKEY_CURRENT_USER, "Control Panel\\Desktop", "SCRNSAVE.EXE", "C:\\other.scr");
    const std::string notOurs = std::string(TestRoot) + "\\windows\\system.ini";
    WriteTextFile(notOurs, "system");
    SetString(HKEY_LOCAL_MACHINE, std::string(AppPathsKey) + "\\" + ScreenSaverFileName, "",
              notOurs);

    const TRemovalOutcome outcome = RemoveProduct(ReadInstallRecord(), "");
    EXPECT_TRUE(outcome.NotRemoved.empty());
    EXPECT_FALSE(outcome.FolderKeptForUserFiles);
    EXPECT_FALSE(Exists(install.Folder));
    EXPECT_TRUE(Exists(notOurs));
    EXPECT_TRUE(Exists(install.Saver));  // not named by the entry: not touched
    EXPECT_FALSE(Exists(install.GroupFolder + "\\" + SettingsShortcutName));
    EXPECT_TRUE(Exists(otherLink));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tarvik\\Lunar tapestry"));
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tarvik\\Other product"));
    EXPECT_EQ(ChosenScreenSaver(), "C:\\other.scr");

    DeleteFileA(otherLink.c_str());
    RemoveDirectoryA(install.GroupFolder.c_str());
    RemoveDirectoryA((GetProgramsFolder() + "\\Tools").c_str());
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tarvik\\Other product");
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tarvik");
}

TEST(RemoveProduct, KeepsTheRunningUninstallerAndItsFolderForLater) {
    TFakeInstall install("Lunar tapestry");
    const std::string self = install.Folder + "\\" + UninstallerName;
    const TRemovalOutcome outcome = RemoveProduct(ReadInstallRecord(), self);
    EXPECT_TRUE(outcome.NotRemoved.empty());
    EXPECT_FALSE(outcome.FolderKeptForUserFiles);
    EXPECT_TRUE(Exists(self));
    EXPECT_TRUE(FolderHoldsOnly(install.Folder, self));
    DeleteFileA(self.c_str());
    RemoveDirectoryA(install.Folder.c_str());
}

TEST(RemoveProduct, NothingRecordedIsNothingFound) {
    const TInstallRecord record = ReadInstallRecord();
    EXPECT_FALSE(record.ProductKeyFound);
    EXPECT_FALSE(record.UninstallKeyFound);
    EXPECT_EQ(record.InstallFolder, "");
}

}  // namespace
