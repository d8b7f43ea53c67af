#include "RemoveProduct_win32.h"

#include <windows.h>

#include <algorithm>

#include "FileFacts.h"
#include "PathChecks.h"
#include "Paths.h"
#include "PayloadFacts.h"
#include "PayloadFiles.h"
#include "PlatformFile.h"
#include "ProductIdentity.h"
#include "RemovalRules.h"
#include "Registry_win32.h"
#include "ScopedCom_win32.h"
#include "ScopedKey_win32.h"
#include "Shortcuts_win32.h"
#include "SystemLibraries_win32.h"

namespace {

// Where the user's choice of screen saver is kept.
const char DesktopKey[] = "Control Panel\\Desktop";
const char ScreenSaverValue[] = "SCRNSAVE.EXE";

enum class TFileRemoval {
    Removed,    // gone, or was never there
    Changed,    // not what setup wrote: kept
    AtRestart,  // in use: the system removes it at the next start
    Failed,     // could not be removed, or not to be touched (a link where setup wrote a file)
};

bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

TRemovalPlaces PlacesOf(const TInstallRecord& record) {
    char windows[MAX_PATH + 1] = {};
    const UINT length = GetWindowsDirectoryA(windows, sizeof(windows));
    return MakeRemovalPlaces(record.InstallFolder, record.Log,
                             length > 0 && length < sizeof(windows) ? windows : "",
                             GetProgramsFolder());
}

// True when a folder on the way from the place that holds `path` down to it is a link (a
// junction or a symbolic link): a record line through it would reach a file elsewhere.
bool PassesThroughLink(const std::string& path, const TRemovalPlaces& places) {
    std::vector<std::string> folders;
    if (!FoldersOnTheWay(path, places, folders))
        return true;
    for (const std::string& folder : folders) {
        const DWORD attributes = GetFileAttributesA(folder.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
            return true;
    }
    return false;
}

// The kernel's own calls for a handle's attributes and its deletion: they work on every
// system the programs run on (SetFileInformationByHandle came with Windows Vista).
struct TIoStatus {
    union {
        LONG Status;
        void* Pointer;
    };
    ULONG_PTR Information;
};
struct TBasicInformation {
    LARGE_INTEGER CreationTime, LastAccessTime, LastWriteTime, ChangeTime;  // 0: unchanged
    ULONG FileAttributes;
};
struct TDispositionInformation {
    BOOLEAN DeleteFile;
};
using TSetInformationFile = LONG(WINAPI*)(HANDLE, TIoStatus*, void*, ULONG, int);
constexpr int BasicInformationClass = 4;
constexpr int DispositionInformationClass = 13;

bool SetFileInformation(HANDLE file, void* information, ULONG size, int informationClass) {
    const auto setInformation =
        SystemEntry<TSetInformationFile>("ntdll.dll", "NtSetInformationFile");
    TIoStatus status = {};
    return setInformation &&
           setInformation(file, &status, information, size, informationClass) >= 0;
}

// Deletes the open file: its name goes when the last handle closes. A read-only file loses
// that attribute first (the system refuses to delete it otherwise), and gets it back when it
// cannot be deleted.
bool DeleteOpenFile(HANDLE file, DWORD attributes) {
    TBasicInformation basic = {};
    const bool readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    if (readOnly) {
        basic.FileAttributes = (attributes & ~FILE_ATTRIBUTE_READONLY) | FILE_ATTRIBUTE_NORMAL;
        SetFileInformation(file, &basic, sizeof(basic), BasicInformationClass);
    }
    TDispositionInformation disposition = {TRUE};
    if (SetFileInformation(file, &disposition, sizeof(disposition), DispositionInformationClass))
        return true;
    if (readOnly) {
        basic.FileAttributes = attributes;
        SetFileInformation(file, &basic, sizeof(basic), BasicInformationClass);
    }
    return false;
}

// What an open file is, against what setup wrote.
enum class TFound {
    Ours,      // a plain disk file with setup's size and CRC-32
    Changed,   // a plain disk file with other contents: the user's now
    NotAFile,  // a link, a folder, or a port, pipe or console under a file's name (a link can
               // put one there; a read from it may wait for ever): someone put it there
};

TFound Examine(HANDLE file, const TFileFacts& expected, DWORD& attributes) {
    BY_HANDLE_FILE_INFORMATION information;
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &information) ||
        (information.dwFileAttributes &
         (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0)
        return TFound::NotAFile;
    attributes = information.dwFileAttributes;
    TFileFacts found;
    return ReadFileFacts(reinterpret_cast<Platform::FileHandle>(file), found) && found == expected
               ? TFound::Ours
               : TFound::Changed;
}

// Removes the file while it is still what setup wrote (`expected`), through the handle that
// checked it: opened without delete or write sharing and without following a link, so that
// nobody can change, rename or swap it between the check and its deletion.
TFileRemoval RemoveFileIfUnchanged(const std::string& path, const TFileFacts& expected) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | DELETE | FILE_WRITE_ATTRIBUTES,
                              FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return TFileRemoval::Removed;
        if (error != ERROR_SHARING_VIOLATION) {
            // A folder by that name, or a file we may not delete: nothing tells that it is
            // ours, or it is and stays.
            const DWORD attributes = GetFileAttributesA(path.c_str());
            if (attributes == INVALID_FILE_ATTRIBUTES)
                return TFileRemoval::Removed;
            return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? TFileRemoval::Changed
                                                           : TFileRemoval::Failed;
        }
        // Open elsewhere without delete sharing, as a running screen saver is: when it can be
        // read and is ours, the system removes it at the next start. Held without read sharing:
        // there, but not to be checked, let alone removed.
        file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return TFileRemoval::Failed;
        DWORD attributes = 0;
        const TFound found = Examine(file, expected, attributes);
        const bool scheduled = found == TFound::Ours &&
                               MoveFileExA(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
        CloseHandle(file);
        if (scheduled)
            return TFileRemoval::AtRestart;
        return found == TFound::Changed ? TFileRemoval::Changed : TFileRemoval::Failed;
    }
    DWORD attributes = 0;
    const TFound found = Examine(file, expected, attributes);
    if (found != TFound::Ours) {
        CloseHandle(file);
        // A link or a device where setup wrote a file is listed; the user's own file is kept.
        return found == TFound::Changed ? TFileRemoval::Changed : TFileRemoval::Failed;
    }
    const bool deleted = DeleteOpenFile(file, attributes);
    CloseHandle(file);  // a deleted file goes now
    if (deleted)
        return TFileRemoval::Removed;
    // A running program's image cannot be deleted while it runs: the system removes it at the
    // next start (the uninstaller runs with the rights that needs).
    if (MoveFileExA(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT))
        return TFileRemoval::AtRestart;
    return TFileRemoval::Failed;
}

void Note(TFileRemoval removal, const std::string& path, TRemovalOutcome& outcome) {
    if (removal == TFileRemoval::AtRestart)
        outcome.RemovedAtRestart.push_back(path);
    else if (removal == TFileRemoval::Failed)
        outcome.NotRemoved.push_back(path);
}

// The facts of a payload file as setup installs it; false when none are known. The
// uninstaller's own are those of the running program's file.
bool PayloadFactsOf(const std::string& name, TFileFacts& facts) {
    if (IsSamePath(name, UninstallerName)) {
        const std::string self = Platform::ProgramPath();
        return !self.empty() && IsSamePath(NameOfPath(self), UninstallerName) &&
               ReadFileFacts(self, facts);
    }
    for (const TPayloadEntryFacts& entry : PayloadEntryFacts) {
        if (IsSamePath(name, entry.Name)) {
            facts.Size = entry.Size;
            facts.Crc = entry.Crc;
            return true;
        }
    }
    return false;
}

void RemoveKey(const std::string& name, TRemovalOutcome& outcome) {
    const LONG status = RegDeleteKeyA(HKEY_LOCAL_MACHINE, name.c_str());
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
        outcome.NotRemoved.push_back("HKEY_LOCAL_MACHINE\\" + name);
}

// A key without sub-keys and values; such a parent of ours has nothing left to keep.
bool KeyIsEmpty(const char* name) {
    TScopedKey key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, name, 0, KEY_READ, key.Receive()) != ERROR_SUCCESS)
        return false;
    DWORD subKeys = 0;
    DWORD values = 0;
    if (RegQueryInfoKeyA(key.Get(), nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values,
                         nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return false;
    return subKeys == 0 && values == 0;
}

// The path with short 8.3 names written out; as given when it does not exist.
std::string LongPathOf(const std::string& path) {
    char buffer[MAX_PATH] = {};
    const DWORD length = GetLongPathNameA(path.c_str(), buffer, sizeof(buffer));
    return length > 0 && length < sizeof(buffer) ? std::string(buffer) : path;
}

std::string ShortPathOf(const std::string& path) {
    char buffer[MAX_PATH] = {};
    const DWORD length = GetShortPathNameA(path.c_str(), buffer, sizeof(buffer));
    return length > 0 && length < sizeof(buffer) ? buffer : "";
}

// When the user chose our screen saver, the choice would point at a file that is gone.
void ClearScreenSaverChoice(const std::string& saverPath) {
    if (saverPath.empty())
        return;
    TScopedKey key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, DesktopKey, 0, KEY_READ | KEY_WRITE, key.Receive()) !=
        ERROR_SUCCESS)
        return;
    const std::string chosen = ReadStringValue(key.Get(), ScreenSaverValue);
    if (chosen.empty())
        return;
    const std::string shortPath = ShortPathOf(saverPath);
    if (IsSamePath(chosen, saverPath) || (!shortPath.empty() && IsSamePath(chosen, shortPath)))
        RegDeleteValueA(key.Get(), ScreenSaverValue);
}

bool Holds(const std::string& folder, const std::string& file) {
    return !file.empty() && IsInsideFolder(file, folder);
}

// What setup's record names, checked path by path. Returns the screen saver it named. What
// stays of what the record names goes to `outcome.Stayed`; a line that is not to be touched
// (a name the system changes, a place outside the install's folders, a way through a link) is
// listed in NotRemoved while it names something, never passed over.
std::string RemoveRecorded(const TInstallLog& log,
                           const TRemovalPlaces& places,
                           const std::string& keepFile,
                           TRemovalOutcome& outcome) {
    std::string screenSaver;
    for (const TLoggedFile& file : log.Files) {
        // A name that fails the path rule is never opened, not even to see whether it is
        // there: a device's name opens the device, and a name the system shortens opens
        // another file than the one named. Setup writes no such path.
        const bool plain = CheckPathNames(file.Path) == TPathProblem::None;
        if (!plain || !MayRemoveFile(file.Path, places) || PassesThroughLink(file.Path, places)) {
            if (!plain || Exists(file.Path)) {
                outcome.NotRemoved.push_back(file.Path);
                outcome.Stayed.Files.push_back(file);
            }
            continue;
        }
        if (IsScreenSaverFile(file.Path, places))
            screenSaver = file.Path;
        if (!keepFile.empty() && IsSamePath(file.Path, keepFile)) {
            TFileFacts facts;
            outcome.KeptFileIsOurs = ReadFileFacts(keepFile, facts) && facts == file.Facts;
            if (outcome.KeptFileIsOurs)
                outcome.KeptFileLine = file;
            continue;
        }
        const TFileRemoval removal = RemoveFileIfUnchanged(file.Path, file.Facts);
        Note(removal, file.Path, outcome);
        if (removal == TFileRemoval::Failed)
            outcome.Stayed.Files.push_back(file);
    }
    std::vector<std::string> folders;
    for (const std::string& folder : log.Folders) {
        const bool plain = CheckPathNames(folder) == TPathProblem::None;
        if (plain && MayRemoveFolder(folder, places)) {
            folders.push_back(NormalFolder(folder));
        } else if (!plain || Exists(folder)) {  // as a file's line above
            outcome.NotRemoved.push_back(folder);
            outcome.Stayed.Folders.push_back(folder);
        }
    }
    // Deepest first: a folder's sub-folders go before it.
    std::stable_sort(
        folders.begin(), folders.end(),
        [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    for (size_t i = 0; i < folders.size(); i++) {
        const std::string& folder = folders[i];
        if (i > 0 && IsSamePath(folder, folders[i - 1]))
            continue;
        if (Holds(folder, keepFile)) {
            outcome.FoldersForLater.push_back(folder);
            if (IsInstallFolder(folder, places) && !FolderHoldsOnly(folder, keepFile))
                outcome.FoldersKeptForUserFiles.push_back(folder);
            continue;
        }
        if (Exists(folder) && !RemoveDirectoryA(folder.c_str()) && IsInstallFolder(folder, places))
            outcome.FoldersKeptForUserFiles.push_back(folder);  // it holds what setup did not put
    }
    // The folders that are still there stay in the record, parents first, as it names them.
    for (const std::string& folder : log.Folders)
        if (CheckPathNames(folder) == TPathProblem::None && MayRemoveFolder(folder, places) &&
            Exists(folder))
            outcome.Stayed.Folders.push_back(folder);
    return screenSaver;
}

// The settings shortcut as setup writes it: the screen-saver installer with its arguments. A
// shortcut is not compared byte for byte (the shell writes the link), but by what it starts.
bool IsSettingsShortcut(const std::string& link) {
    const TComApartment com;
    std::string target;
    std::string arguments;
    const std::string expected = ScreenSaverInstallerArguments;
    return ReadShellLinkCommand(link, target, arguments) &&
           IsSamePath(NameOfPath(target), ScreenSaverInstallerProgram) &&
           arguments.compare(0, expected.size(), expected) == 0;
}

// An install without a record (an older setup): the payload's names in the install folder
// and the App Paths entry's screen saver, each only while it equals the payload's file; the
// shortcut by its name in the recorded group; the install folder when it is left empty.
std::string RemoveByPayloadNames(const TInstallRecord& record,
                                 const TRemovalPlaces& places,
                                 const std::string& keepFile,
                                 TRemovalOutcome& outcome) {
    outcome.KeptFileIsOurs = !keepFile.empty();  // the running uninstaller itself
    if (!places.InstallFolder.empty()) {
        for (const char* name : InstallFolderFiles) {
            const std::string path = places.InstallFolder + "\\" + name;
            TFileFacts facts;
            if ((!keepFile.empty() && IsSamePath(path, keepFile)) || !PayloadFactsOf(name, facts))
                continue;
            if (PassesThroughLink(path, places)) {
                if (Exists(path))
                    outcome.NotRemoved.push_back(path);
                continue;
            }
            Note(RemoveFileIfUnchanged(path, facts), path, outcome);
        }
    }
    std::string screenSaver;
    TFileFacts saverFacts;
    if (IsScreenSaverFile(record.ScreenSaverPath, places) &&
        PayloadFactsOf(ScreenSaverFileName, saverFacts)) {
        screenSaver = record.ScreenSaverPath;
        Note(RemoveFileIfUnchanged(screenSaver, saverFacts), screenSaver, outcome);
    }
    // The group, relative to the Programs folder: checked as a path below it.
    const std::string group = GroupFolderOf(record.ShellFolder, places);
    if (!group.empty()) {
        const std::string link = group + "\\" + SettingsShortcutName;
        if (Exists(link)) {
            if (!IsSettingsShortcut(link))
                outcome.NotRemoved.push_back(link);  // not the one setup writes: listed, kept
            else if (!DeleteFileA(link.c_str()))
                outcome.NotRemoved.push_back(link);
        }
        // The group folder, and the folders setup made above it, when nothing else is in them.
        RemoveFolderChain(group, places.ProgramsFolder);
    }
    const std::string& folder = places.InstallFolder;
    if (!folder.empty() && Exists(folder)) {
        if (!FolderHoldsOnly(folder, keepFile))
            outcome.FoldersKeptForUserFiles.push_back(folder);
        else if (Holds(folder, keepFile))
            outcome.FoldersForLater.push_back(folder);
        else if (!RemoveDirectoryA(folder.c_str()))
            outcome.NotRemoved.push_back(folder);
    }
    return screenSaver;
}

}  // namespace

bool IsSameProgram(const std::string& self, const std::string& installedSelf) {
    if (self.empty() || installedSelf.empty() || CheckPathNames(self) == TPathProblem::DeviceName ||
        CheckPathNames(installedSelf) == TPathProblem::DeviceName)
        return false;
    return IsSamePath(LongPathOf(AsOpened(self)), LongPathOf(AsOpened(installedSelf)));
}

bool FolderHoldsOnly(const std::string& folder, const std::string& except) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return true;
    bool onlyThat = true;
    do {
        const std::string name = found.cFileName;
        if (name == "." || name == "..")
            continue;
        if (except.empty() || !IsSamePath(folder + "\\" + name, except))
            onlyThat = false;
    } while (onlyThat && FindNextFileA(search, &found));
    FindClose(search);
    return onlyThat;
}

std::string RecordedPathOf(const TInstallRecord& record, const std::string& program) {
    const TRemovalPlaces places = PlacesOf(record);
    for (const std::string& folder : places.InstallFolders) {
        const std::string path = folder + "\\" + UninstallerName;
        if (IsSameProgram(program, path))
            return path;
    }
    return "";
}

TRemovalOutcome RemoveProduct(const TInstallRecord& record, const std::string& keepFile) {
    TRemovalOutcome outcome;
    const TRemovalPlaces places = PlacesOf(record);
    const std::string screenSaver = record.LogFound
                                        ? RemoveRecorded(record.Log, places, keepFile, outcome)
                                        : RemoveByPayloadNames(record, places, keepFile, outcome);
    // The user's choice goes with the file; while the file stays, so does the choice.
    if (!screenSaver.empty() &&
        (!Exists(screenSaver) || std::find(outcome.RemovedAtRestart.begin(),
                                           outcome.RemovedAtRestart.end(),
                                           screenSaver) != outcome.RemovedAtRestart.end()))
        ClearScreenSaverChoice(screenSaver);
    return outcome;
}

void RemoveRecords(const TInstallRecord& record, TRemovalOutcome& outcome) {
    if (!outcome.NotRemoved.empty()) {
        // Add/Remove Programs must still be able to remove what stayed: the entries stay,
        // and the record names only what stayed (with the uninstaller, which stays with it).
        if (record.LogFound) {
            TInstallLog stayed = outcome.Stayed;
            if (outcome.KeptFileIsOurs)
                stayed.Files.push_back(outcome.KeptFileLine);
            if (!WriteInstallLog(ProductKey, stayed))
                outcome.NotRemoved.push_back(std::string("HKEY_LOCAL_MACHINE\\") + ProductKey);
        }
        return;
    }
    RemoveKey(std::string(AppPathsKey) + "\\" + ScreenSaverFileName, outcome);
    RemoveKey(UninstallKey, outcome);
    RemoveKey(ProductKey, outcome);
    for (const char* parent : ProductParentKeys)
        if (KeyIsEmpty(parent))
            RegDeleteKeyA(HKEY_LOCAL_MACHINE, parent);
}
