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
#include "Registry_win32.h"
#include "ScopedKey_win32.h"
#include "Shortcuts_win32.h"

namespace {

// Where the user's choice of screen saver is kept.
const char DesktopKey[] = "Control Panel\\Desktop";
const char ScreenSaverValue[] = "SCRNSAVE.EXE";

// The folders that the record's paths must lie in, each empty when unknown or unusable.
struct TRemovalPlaces {
    std::string InstallFolder;  // the record's, when it is a plain full path and not a root
    std::string WindowsFolder;
    std::string ProgramsFolder;
};

enum class TFileRemoval {
    Removed,    // gone, or was never there
    Changed,    // not what setup wrote: kept
    AtRestart,  // in use: the system removes it at the next start
    Failed,     // could not be removed
};

bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string UsableFolder(const std::string& folder) {
    const std::string normal = NormalFolder(folder);
    return IsPlainFullPath(normal) && !IsRootFolder(normal) ? normal : std::string();
}

TRemovalPlaces PlacesOf(const TInstallRecord& record) {
    TRemovalPlaces places;
    places.InstallFolder = UsableFolder(record.InstallFolder);
    char windows[MAX_PATH + 1] = {};
    const UINT length = GetWindowsDirectoryA(windows, sizeof(windows));
    if (length > 0 && length < sizeof(windows))
        places.WindowsFolder = UsableFolder(windows);
    places.ProgramsFolder = UsableFolder(GetProgramsFolder());
    return places;
}

bool IsIn(const std::string& path, const std::string& folder) {
    return !folder.empty() && IsInsideFolder(path, folder);
}

// The screen saver setup puts into the Windows folder (or, when that has no room, into the
// install folder).
bool IsScreenSaverFile(const std::string& path, const TRemovalPlaces& places) {
    if (!IsPlainFullPath(path) || !IsSamePath(NameOfPath(path), ScreenSaverFileName))
        return false;
    const std::string folder = FolderOfPath(path);
    return (!places.WindowsFolder.empty() && IsSamePath(folder, places.WindowsFolder)) ||
           (!places.InstallFolder.empty() && IsSamePath(folder, places.InstallFolder));
}

// A file the record may name: in the install folder, the screen saver, or the settings
// shortcut below the Programs folder.
bool MayRemoveFile(const std::string& path, const TRemovalPlaces& places) {
    if (IsIn(path, places.InstallFolder) || IsScreenSaverFile(path, places))
        return true;
    return IsIn(path, places.ProgramsFolder) && IsSamePath(NameOfPath(path), SettingsShortcutName);
}

// A folder the record may name: the install folder or one of its parents (setup made the whole
// chain), or a group folder below the Programs folder. Never a root.
bool MayRemoveFolder(const std::string& folder, const TRemovalPlaces& places) {
    if (!IsPlainFullPath(folder) || IsRootFolder(NormalFolder(folder)))
        return false;
    if (!places.InstallFolder.empty() &&
        (IsSamePath(folder, places.InstallFolder) || IsInsideFolder(places.InstallFolder, folder)))
        return true;
    return IsIn(folder, places.ProgramsFolder);
}

// Removes the file while it is still what setup wrote (`expected`). The file stays open for
// reading while it is checked and deleted, so nobody can change it in between.
TFileRemoval RemoveFileIfUnchanged(const std::string& path, const TFileFacts& expected) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return TFileRemoval::Removed;
        // Held open without read sharing: there, but not to be checked, let alone removed.
        if (error == ERROR_SHARING_VIOLATION)
            return TFileRemoval::Failed;
        // Not readable, or a folder by that name: nothing tells that it is ours.
        return Exists(path) ? TFileRemoval::Changed : TFileRemoval::Removed;
    }
    // A port, a pipe or a console under a file's name (a link can put one there): no file that
    // setup wrote, and a read from it may wait for ever or never end.
    if (GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        return TFileRemoval::Failed;
    }
    TFileFacts found;
    const bool read = ReadFileFacts(reinterpret_cast<Platform::FileHandle>(file), found);
    if (!read || found != expected) {
        CloseHandle(file);
        return TFileRemoval::Changed;
    }
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        SetFileAttributesA(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    const bool deleted = DeleteFileA(path.c_str()) != 0;
    const DWORD error = GetLastError();
    CloseHandle(file);  // a deleted file goes now
    if (deleted)
        return TFileRemoval::Removed;
    // A running program's file, or one held open without delete sharing: the system removes
    // it at the next start (the uninstaller runs with the rights that needs).
    if ((error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED) &&
        MoveFileExA(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT))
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

// What setup's record names, checked path by path. Returns the screen saver it named.
std::string RemoveRecorded(const TInstallLog& log,
                           const TRemovalPlaces& places,
                           const std::string& keepFile,
                           TRemovalOutcome& outcome) {
    std::string screenSaver;
    for (const TLoggedFile& file : log.Files) {
        if (CheckPathNames(file.Path) != TPathProblem::None) {
            // Never opened: a device's name opens the device, and a name the system shortens
            // opens another file than the one named. Setup writes no such path.
            outcome.NotRemoved.push_back(file.Path);
            continue;
        }
        if (!MayRemoveFile(file.Path, places))
            continue;  // a record edited to name something else
        if (IsScreenSaverFile(file.Path, places))
            screenSaver = file.Path;
        if (!keepFile.empty() && IsSamePath(file.Path, keepFile)) {
            TFileFacts facts;
            outcome.KeptFileIsOurs = ReadFileFacts(keepFile, facts) && facts == file.Facts;
            continue;
        }
        Note(RemoveFileIfUnchanged(file.Path, file.Facts), file.Path, outcome);
    }
    std::vector<std::string> folders;
    for (const std::string& folder : log.Folders) {
        if (CheckPathNames(folder) != TPathProblem::None)
            outcome.NotRemoved.push_back(folder);  // as a file's path above
        else if (MayRemoveFolder(folder, places))
            folders.push_back(NormalFolder(folder));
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
            if (IsSamePath(folder, places.InstallFolder) && !FolderHoldsOnly(folder, keepFile))
                outcome.FolderKeptForUserFiles = true;
            continue;
        }
        if (Exists(folder) && !RemoveDirectoryA(folder.c_str()) &&
            IsSamePath(folder, places.InstallFolder))
            outcome.FolderKeptForUserFiles = true;  // it holds what setup did not put there
    }
    return screenSaver;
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
            if ((keepFile.empty() || !IsSamePath(path, keepFile)) && PayloadFactsOf(name, facts))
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
    if (!record.ShellFolder.empty() && !places.ProgramsFolder.empty()) {
        const std::string group = places.ProgramsFolder + "\\" + record.ShellFolder;
        if (IsInsideFolder(group, places.ProgramsFolder)) {
            const std::string link = group + "\\" + SettingsShortcutName;
            if (Exists(link) && !DeleteFileA(link.c_str()))
                outcome.NotRemoved.push_back(link);
            // The group folder, and the folders setup made above it, when nothing else is in
            // them.
            RemoveFolderChain(NormalFolder(group), places.ProgramsFolder);
        }
    }
    const std::string& folder = places.InstallFolder;
    if (!folder.empty() && Exists(folder)) {
        if (!FolderHoldsOnly(folder, keepFile))
            outcome.FolderKeptForUserFiles = true;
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

TRemovalOutcome RemoveProduct(const TInstallRecord& record, const std::string& keepFile) {
    TRemovalOutcome outcome;
    const TRemovalPlaces places = PlacesOf(record);
    const std::string screenSaver = record.LogFound
                                        ? RemoveRecorded(record.Log, places, keepFile, outcome)
                                        : RemoveByPayloadNames(record, places, keepFile, outcome);
    ClearScreenSaverChoice(screenSaver);

    RemoveKey(std::string(AppPathsKey) + "\\" + ScreenSaverFileName, outcome);
    RemoveKey(UninstallKey, outcome);
    RemoveKey(ProductKey, outcome);
    for (const char* parent : ProductParentKeys)
        if (KeyIsEmpty(parent))
            RegDeleteKeyA(HKEY_LOCAL_MACHINE, parent);
    return outcome;
}
