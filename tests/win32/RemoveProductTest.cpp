// The uninstaller's removal (uninstall/RemoveProduct_win32) on a made-up install in the test's
// own prefix: real files, folders, registry keys, the real Windows and Programs folders.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "FileFacts.h"
#include "InstallLog.h"
#include "InstallRecord_win32.h"
#include "PathChecks.h"
#include "PayloadFiles.h"
#include "ProductIdentity.h"
#include "Registry_win32.h"
#include "RemoveProduct_win32.h"
#include "ScopedCom_win32.h"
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

// The files the system is to remove at its next start, as MoveFileEx recorded them.
std::string PendingRemovals() {
    char value[4096] = {};
    DWORD size = sizeof(value) - 2;
    if (RegGetValueA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\Session Manager",
                     "PendingFileRenameOperations", RRF_RT_REG_MULTI_SZ, nullptr, value,
                     &size) != ERROR_SUCCESS)
        return "";
    std::string all(value, size);
    for (char& c : all) {
        if (c == '\0')
            c = '\n';
    }
    return all;
}

std::string WindowsFolder() {
    char folder[MAX_PATH] = {};
    GetWindowsDirectoryA(folder, sizeof(folder));
    return folder;
}

TLoggedFile Logged(const std::string& path) {
    TLoggedFile file;
    file.Path = path;
    EXPECT_TRUE(ReadFileFacts(path, file.Facts)) << path;
    return file;
}

// An install as setup leaves it: the files in TestRoot\Lunar tapestry, the screen saver in the
// Windows folder, the shortcut in the group `group` of the Programs folder; with setup's record
// of them unless `withLog` is false (an older setup).
struct TFakeInstall {
    std::string Folder = std::string(TestRoot) + "\\Lunar tapestry";
    std::string Saver = WindowsFolder() + "\\" + ScreenSaverFileName;
    std::string Group;
    std::string GroupFolder;
    TInstallLog Log;

    TFakeInstall(const std::string& group, bool withLog = true) : Group(group) {
        CreateDirectoryA(TestRoot, nullptr);
        CreateDirectoryA(Folder.c_str(), nullptr);
        Log.Folders.push_back(Folder);
        for (const char* name : InstallFolderFiles) {
            WriteTextFile(Folder + "\\" + name, name);
            Log.Files.push_back(Logged(Folder + "\\" + name));
        }
        WriteTextFile(Saver, "saver");
        Log.Files.push_back(Logged(Saver));
        GroupFolder = GetProgramsFolder() + "\\" + Group;
        for (size_t at = Group.find('\\'); at != std::string::npos; at = Group.find('\\', at + 1)) {
            CreateDirectoryA((GetProgramsFolder() + "\\" + Group.substr(0, at)).c_str(), nullptr);
            Log.Folders.push_back(GetProgramsFolder() + "\\" + Group.substr(0, at));
        }
        CreateDirectoryA(GroupFolder.c_str(), nullptr);
        Log.Folders.push_back(GroupFolder);
        WriteTextFile(GroupFolder + "\\" + SettingsShortcutName, "link");
        Log.Files.push_back(Logged(GroupFolder + "\\" + SettingsShortcutName));
        SetString(HKEY_LOCAL_MACHINE, ProductKey, "InstallDir", Folder + "\\");
        SetString(HKEY_LOCAL_MACHINE, ProductKey, "ShellFolder", Group);
        const std::string appPaths = std::string(AppPathsKey) + "\\" + ScreenSaverFileName;
        SetString(HKEY_LOCAL_MACHINE, appPaths, "", Saver);
        SetString(HKEY_LOCAL_MACHINE, appPaths, "Path", Folder);
        SetString(HKEY_LOCAL_MACHINE, UninstallKey, "DisplayName", "Lunar Tapestry screen saver");
        if (withLog)
            WriteLog();
    }

    void WriteLog() { EXPECT_TRUE(WriteInstallLog(ProductKey, Log)); }
    std::string File(const char* name) const { return Folder + "\\" + name; }
};

// What the record names after a removal that left something.
std::vector<std::string> RecordedPaths() {
    TInstallLog log;
    std::vector<std::string> paths;
    if (!ReadInstallLog(ProductKey, log))
        return {"(no record)"};
    for (const TLoggedFile& file : log.Files)
        paths.push_back(file.Path);
    for (const std::string& folder : log.Folders)
        paths.push_back(folder + "\\");
    return paths;
}

void RemoveAll(const TInstallRecord& record, TRemovalOutcome& outcome) {
    outcome = RemoveProduct(record, "");
    RemoveRecords(record, outcome);
}

void ExpectKeysKept() {
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, ProductKey));
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, UninstallKey));
    EXPECT_TRUE(
        KeyExists(HKEY_LOCAL_MACHINE, std::string(AppPathsKey) + "\\" + ScreenSaverFileName));
}

void ClearKeys() {
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string(AppPathsKey) + "\\" + ScreenSaverFileName).c_str());
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, UninstallKey);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, ProductKey);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tarvik\\Lunar tapestry");
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tarvik");
}

void ExpectKeysGone() {
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, ProductKey));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, UninstallKey));
    EXPECT_FALSE(
        KeyExists(HKEY_LOCAL_MACHINE, std::string(AppPathsKey) + "\\" + ScreenSaverFileName));
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, AppPathsKey));  // the system's own parent stays
}

TEST(RemoveProduct, RemovesWhatTheRecordNamesWhileItIsWhatSetupWrote) {
    TFakeInstall install("Lunar tapestry");
    const std::string userFile = install.File("My notes.txt");
    WriteTextFile(userFile, "mine");
    const std::string changed = install.File("Readme.txt");
    WriteTextFile(changed, "the user's own notes now");
    SetString(HKEY_CURRENT_USER, "Control Panel\\Desktop", "SCRNSAVE.EXE", install.Saver);
    // Held without any sharing: cannot even be checked, so it is listed, never forgotten.
    const std::string locked = install.File(InstallFolderFiles[0]);
    HANDLE lockedHandle = CreateFileA(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(lockedHandle, INVALID_HANDLE_VALUE);
    // In use as a running screen saver is: readable, but not to be deleted until it is free.
    HANDLE inUse = CreateFileA(install.Saver.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(inUse, INVALID_HANDLE_VALUE);

    const TInstallRecord record = ReadInstallRecord();
    EXPECT_TRUE(record.ProductKeyFound);
    EXPECT_TRUE(record.UninstallKeyFound);
    EXPECT_TRUE(record.LogFound);
    EXPECT_EQ(record.InstallFolder, install.Folder);  // the trailing separator dropped
    TRemovalOutcome outcome;
    RemoveAll(record, outcome);
    CloseHandle(lockedHandle);
    CloseHandle(inUse);

    EXPECT_EQ(outcome.NotRemoved, std::vector<std::string>{locked});
    EXPECT_EQ(outcome.RemovedAtRestart, std::vector<std::string>{install.Saver});
    EXPECT_NE(PendingRemovals().find(install.Saver), std::string::npos) << PendingRemovals();
    EXPECT_EQ(outcome.FoldersKeptForUserFiles, std::vector<std::string>{install.Folder});
    for (const char* name : InstallFolderFiles) {
        SCOPED_TRACE(name);
        const std::string path = install.File(name);
        EXPECT_EQ(Exists(path), path == locked || path == changed);
    }
    EXPECT_TRUE(Exists(userFile));
    EXPECT_FALSE(Exists(install.GroupFolder));
    EXPECT_TRUE(Exists(GetProgramsFolder()));
    EXPECT_EQ(ChosenScreenSaver(), "");  // the screen saver goes at the next start
    // The locked file stays: so do the entries, with a record of only what stayed, which a
    // second removal finishes once the file is free.
    ExpectKeysKept();
    EXPECT_EQ(RecordedPaths(), (std::vector<std::string>{locked, install.Folder + "\\"}));
    TRemovalOutcome second;
    RemoveAll(ReadInstallRecord(), second);
    EXPECT_TRUE(second.NotRemoved.empty());
    EXPECT_FALSE(Exists(locked));
    EXPECT_EQ(second.FoldersKeptForUserFiles, std::vector<std::string>{install.Folder});
    ExpectKeysGone();
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tarvik"));

    DeleteFileA(install.Saver.c_str());
    DeleteFileA(changed.c_str());
    DeleteFileA(userFile.c_str());
    RemoveDirectoryA(install.Folder.c_str());
}

TEST(RemoveProduct, EditedRecordsRemoveNothingOutsideWhatSetupWrote) {
    TFakeInstall install("Tools\\Lunar tapestry");
    // Outside every folder of the install: a file of the user's, an empty folder of theirs, a
    // file named like the screen saver, and copies of the install folder's files elsewhere.
    const std::string outside = std::string(TestRoot) + "\\Outside";
    CreateDirectoryA(outside.c_str(), nullptr);
    const std::string victim = outside + "\\victim.txt";
    WriteTextFile(victim, "victim");
    const std::string emptyFolder = outside + "\\Empty";
    CreateDirectoryA(emptyFolder.c_str(), nullptr);
    const std::string otherSaver = outside + "\\" + ScreenSaverFileName;
    WriteTextFile(otherSaver, "saver");
    const std::string otherReadme = outside + "\\Readme.txt";
    WriteTextFile(otherReadme, "Readme.txt");
    install.Log.Files.push_back(Logged(victim));
    install.Log.Files.push_back(Logged(otherSaver));
    install.Log.Files.push_back(Logged(install.Folder + "\\..\\Outside\\Readme.txt"));
    install.Log.Folders.push_back(emptyFolder);
    install.Log.Folders.push_back(install.Folder + "\\..\\Outside\\Empty");
    install.Log.Folders.push_back(GetProgramsFolder() + "\\..\\..\\..\\lt-remove-test\\Outside");
    install.Log.Folders.push_back("C:\\");
    install.WriteLog();
    // ShellFolder and App Paths pointing out of their folders.
    SetString(HKEY_LOCAL_MACHINE, ProductKey, "ShellFolder", "..\\..\\..\\lt-remove-test\\Outside");
    SetString(HKEY_LOCAL_MACHINE, std::string(AppPathsKey) + "\\" + ScreenSaverFileName, "",
              otherSaver);
    // A sibling key under the maker's key, and another screen saver chosen.
    SetString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tarvik\\Other product", "Kept", "yes");
    SetString(HKEY_CURRENT_USER, "Control Panel\\Desktop", "SCRNSAVE.EXE", "C:\\other.scr");
    const std::string otherLink = install.GroupFolder + "\\Mine.lnk";
    WriteTextFile(otherLink, "link");

    TRemovalOutcome outcome;
    RemoveAll(ReadInstallRecord(), outcome);
    // The lines with ".." parts are refused unopened; those outside the install's folders are
    // declined. Each is listed while it names something, never passed over.
    const std::vector<std::string> refused = {
        victim,
        otherSaver,
        install.Folder + "\\..\\Outside\\Readme.txt",
        emptyFolder,
        install.Folder + "\\..\\Outside\\Empty",
        GetProgramsFolder() + "\\..\\..\\..\\lt-remove-test\\Outside",
        "C:\\"};
    EXPECT_EQ(outcome.NotRemoved, refused);
    EXPECT_TRUE(outcome.FoldersKeptForUserFiles.empty());
    EXPECT_FALSE(Exists(install.Folder));
    EXPECT_FALSE(Exists(install.Saver));
    EXPECT_TRUE(Exists(victim));
    EXPECT_TRUE(Exists(otherSaver));
    EXPECT_TRUE(Exists(otherReadme));
    EXPECT_TRUE(Exists(emptyFolder));
    EXPECT_FALSE(Exists(install.GroupFolder + "\\" + SettingsShortcutName));
    EXPECT_TRUE(Exists(otherLink));
    EXPECT_TRUE(Exists(GetProgramsFolder() + "\\Tools"));
    ExpectKeysKept();  // what the record names stays, so does the record
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tarvik\\Other product"));
    EXPECT_EQ(ChosenScreenSaver(), "C:\\other.scr");
    ClearKeys();

    // The install folder named elsewhere: the record's files are still in the folder where it
    // put the uninstaller (as after a reinstall into another folder), and go from there; the
    // named folder's files are not in the record and stay.
    TFakeInstall again("Lunar tapestry");
    SetString(HKEY_LOCAL_MACHINE, ProductKey, "InstallDir", outside);
    TRemovalOutcome elsewhere;
    RemoveAll(ReadInstallRecord(), elsewhere);
    EXPECT_TRUE(elsewhere.NotRemoved.empty());
    for (const char* name : InstallFolderFiles)
        EXPECT_FALSE(Exists(again.File(name))) << name;
    EXPECT_FALSE(Exists(again.Folder));
    EXPECT_TRUE(Exists(otherReadme));
    EXPECT_TRUE(Exists(victim));
    EXPECT_TRUE(Exists(emptyFolder));
    EXPECT_FALSE(Exists(again.Saver));
    ExpectKeysGone();

    for (const char* name : InstallFolderFiles)
        DeleteFileA(again.File(name).c_str());
    RemoveDirectoryA(again.Folder.c_str());
    DeleteFileA(otherLink.c_str());
    RemoveDirectoryA(install.GroupFolder.c_str());
    RemoveDirectoryA((GetProgramsFolder() + "\\Tools").c_str());
    for (const std::string& file : {victim, otherSaver, otherReadme})
        DeleteFileA(file.c_str());
    RemoveDirectoryA(emptyFolder.c_str());
    RemoveDirectoryA(outside.c_str());
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tarvik\\Other product");
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tarvik");
}

// A reinstall into another folder keeps the first folder's lines in the merged record; both
// folders' files go, each from its own folder, and the first folder too, as setup made it.
TEST(RemoveProduct, RemovesFromEveryInstallFolderOfTheRecord) {
    TFakeInstall first("Lunar tapestry");
    TInstallLog merged = first.Log;
    const std::string second = std::string(TestRoot) + "\\Second";
    CreateDirectoryA(second.c_str(), nullptr);
    merged.Folders.push_back(second);
    for (const char* name : InstallFolderFiles) {
        WriteTextFile(second + "\\" + name, name);
        merged.Files.push_back(Logged(second + "\\" + name));
    }
    EXPECT_TRUE(WriteInstallLog(ProductKey, merged));
    SetString(HKEY_LOCAL_MACHINE, ProductKey, "InstallDir", second);

    TRemovalOutcome outcome;
    RemoveAll(ReadInstallRecord(), outcome);
    EXPECT_TRUE(outcome.NotRemoved.empty());
    for (const char* name : InstallFolderFiles) {
        EXPECT_FALSE(Exists(first.File(name))) << name;
        EXPECT_FALSE(Exists(second + "\\" + name)) << name;
    }
    EXPECT_FALSE(Exists(first.Folder));
    EXPECT_FALSE(Exists(second));
    EXPECT_FALSE(Exists(first.Saver));
    ExpectKeysGone();
}

// A record line that reaches its file through a link (here a folder link inside the install
// folder, which the build makes: Wine shows a Unix link to a folder as Windows shows a junction)
// is declined and listed; the file it reaches elsewhere stays, and so do the records.
TEST(RemoveProduct, DeclinesALineThroughALink) {
    const std::string install = WithBackslashes(LT_LINK_FIXTURE_DIR "/Install");
    const std::string linked = install + "\\Linked";
    const DWORD attributes = GetFileAttributesA(linked.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        GTEST_SKIP() << linked << " is no folder link here: the line through a link is untried";
    const std::string victim = linked + "\\victim.txt";
    WriteTextFile(victim, "victim");
    const std::string readme = install + "\\Readme.txt";
    WriteTextFile(readme, "Readme.txt");
    TInstallLog log;
    log.Files = {Logged(readme), Logged(victim)};
    SetString(HKEY_LOCAL_MACHINE, ProductKey, "InstallDir", install);
    SetString(HKEY_LOCAL_MACHINE, UninstallKey, "DisplayName", "Lunar Tapestry screen saver");
    EXPECT_TRUE(WriteInstallLog(ProductKey, log));

    TRemovalOutcome outcome;
    RemoveAll(ReadInstallRecord(), outcome);
    EXPECT_EQ(outcome.NotRemoved, std::vector<std::string>{victim});
    EXPECT_TRUE(Exists(victim));
    EXPECT_FALSE(Exists(readme));
    EXPECT_EQ(RecordedPaths(), std::vector<std::string>{victim});
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, ProductKey));
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, UninstallKey));
    DeleteFileA(victim.c_str());
    ClearKeys();
}

// Record lines whose names the system changes are refused without being opened, and listed.
// Opened, "Readme.txt." is Readme.txt (the file would go, though no line names it as it is),
// and a device's name in any folder opens the device.
TEST(RemoveProduct, RefusesRecordedNamesTheSystemChanges) {
    TFakeInstall install("Lunar tapestry");
    const std::string readme = install.File("Readme.txt");
    for (TLoggedFile& file : install.Log.Files) {
        if (file.Path == readme)
            file.Path = readme + ".";
    }
    TLoggedFile device;  // what a device that reads nothing gives
    device.Facts.Size = 0;
    device.Facts.Crc = 0;
    const std::vector<std::string> devices = {install.File("nul.txt"), install.File("AUX"),
                                              install.File("Con.log")};
    for (const std::string& path : devices) {
        device.Path = path;
        install.Log.Files.push_back(device);
    }
    const std::string deviceFolder = install.Folder + "\\lpt1";
    install.Log.Folders.push_back(deviceFolder);
    install.Log.Folders.push_back(install.Folder + "\\Sub ");
    install.WriteLog();

    TRemovalOutcome outcome;
    RemoveAll(ReadInstallRecord(), outcome);
    const std::vector<std::string> refused = {
        readme + ".", devices[0], devices[1], devices[2], deviceFolder, install.Folder + "\\Sub "};
    EXPECT_EQ(outcome.NotRemoved, refused);
    EXPECT_TRUE(Exists(readme));
    // Readme.txt stays in it
    EXPECT_EQ(outcome.FoldersKeptForUserFiles, std::vector<std::string>{install.Folder});
    for (const char* name : InstallFolderFiles) {
        const std::string path = install.File(name);
        EXPECT_EQ(Exists(path), path == readme) << name;
    }
    EXPECT_FALSE(Exists(install.Saver));
    ExpectKeysKept();
    ClearKeys();

    DeleteFileA(readme.c_str());
    RemoveDirectoryA(install.Folder.c_str());
}

TEST(RemoveProduct, WithoutARecordRemovesOnlyFilesEqualToThePayloads) {
    TFakeInstall install("Lunar tapestry", false);
    // The payload's own Readme.txt, as setup installs it; the other files are not the payload's.
    ASSERT_TRUE(
        CopyFileA(LT_PAYLOAD_FILES_DIR "/Readme.txt", install.File("Readme.txt").c_str(), FALSE));
    // The shortcut by its name is no shell link that starts the screen-saver installer: listed
    // and kept, and so are the records.
    const std::string link = install.GroupFolder + "\\" + SettingsShortcutName;
    const TInstallRecord record = ReadInstallRecord();
    EXPECT_FALSE(record.LogFound);
    TRemovalOutcome outcome;
    RemoveAll(record, outcome);
    EXPECT_EQ(outcome.NotRemoved, std::vector<std::string>{link});
    EXPECT_EQ(outcome.FoldersKeptForUserFiles, std::vector<std::string>{install.Folder});
    EXPECT_FALSE(Exists(install.File("Readme.txt")));
    for (const char* name : InstallFolderFiles) {
        if (std::string(name) != "Readme.txt") {
            EXPECT_TRUE(Exists(install.File(name))) << name;
        }
    }
    EXPECT_TRUE(Exists(install.Saver));  // not the payload's screen saver
    EXPECT_TRUE(Exists(link));
    ExpectKeysKept();

    // The shortcut as setup writes it goes by its name, and its group with it.
    {
        const TComApartment com;
        ASSERT_TRUE(SUCCEEDED(CreateShellLink(
            ScreenSaverInstallerProgram, link, SettingsShortcutDescription,
            ScreenSaverInstallerArguments + install.Saver, install.Saver)));
    }
    TRemovalOutcome second;
    RemoveAll(ReadInstallRecord(), second);
    EXPECT_TRUE(second.NotRemoved.empty());
    EXPECT_FALSE(Exists(install.GroupFolder));
    ExpectKeysGone();

    for (const char* name : InstallFolderFiles)
        DeleteFileA(install.File(name).c_str());
    DeleteFileA(install.Saver.c_str());
    RemoveDirectoryA(install.Folder.c_str());
}

TEST(RemoveProduct, KeepsTheRunningUninstallerAndItsFoldersForLater) {
    TFakeInstall install("Lunar tapestry");
    const std::string self = install.File(UninstallerName);
    const TInstallRecord record = ReadInstallRecord();
    EXPECT_EQ(RecordedPathOf(record, self), self);
    TRemovalOutcome outcome = RemoveProduct(record, self);
    RemoveRecords(record, outcome);
    EXPECT_TRUE(outcome.NotRemoved.empty());
    EXPECT_TRUE(outcome.FoldersKeptForUserFiles.empty());
    EXPECT_TRUE(outcome.KeptFileIsOurs);
    EXPECT_EQ(outcome.FoldersForLater, std::vector<std::string>{install.Folder});
    EXPECT_TRUE(Exists(self));
    EXPECT_TRUE(FolderHoldsOnly(install.Folder, self));
    ExpectKeysGone();
    DeleteFileA(self.c_str());
    RemoveDirectoryA(install.Folder.c_str());
}

// The uninstaller knows whether it runs from the install folder by comparing its own path with
// the record's: a start by the short 8.3 path, a record in short names, or a folder recorded
// with a closing dot (which the system drops) must still match.
TEST(RemoveProduct, KnowsItsOwnProgramByAnyOfItsNames) {
    const std::string folder = std::string(TestRoot) + "\\Long folder name";
    const std::string program = folder + "\\Long program name.exe";
    CreateDirectoryA(TestRoot, nullptr);
    CreateDirectoryA(folder.c_str(), nullptr);
    WriteTextFile(program, "program");
    const std::string other = folder + "\\Other program.exe";
    WriteTextFile(other, "other");
    char shortPath[MAX_PATH] = {};
    const DWORD length = GetShortPathNameA(program.c_str(), shortPath, sizeof(shortPath));
    ASSERT_TRUE(length > 0 && length < sizeof(shortPath));
    ASSERT_NE(std::string(shortPath), program);  // the system made short names

    struct {
        std::string self, installedSelf;
        bool same;
    } const cases[] = {
        {program, program, true},
        {shortPath, program, true},
        {program, shortPath, true},
        {program, folder + ".\\Long program name.exe", true},
        {program, folder + " .\\Long program name.exe", true},
        {"c:/LT-REMOVE-TEST/long folder name/long program name.exe", program, true},
        {program, other, false},
        {shortPath, other, false},
        {program, folder + "\\COM1", false},
        {program, "", false},
        {"", program, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.self + " as " + c.installedSelf);
        EXPECT_EQ(IsSameProgram(c.self, c.installedSelf), c.same);
    }
    DeleteFileA(program.c_str());
    DeleteFileA(other.c_str());
    RemoveDirectoryA(folder.c_str());
}

TEST(RemoveProduct, NothingRecordedIsNothingFound) {
    const TInstallRecord record = ReadInstallRecord();
    EXPECT_FALSE(record.ProductKeyFound);
    EXPECT_FALSE(record.UninstallKeyFound);
    EXPECT_FALSE(record.LogFound);
    EXPECT_EQ(record.InstallFolder, "");
}

}  // namespace
