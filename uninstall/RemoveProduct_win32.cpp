#include "RemoveProduct_win32.h"

#include <windows.h>

#include "Paths.h"
#include "PayloadFiles.h"
#include "ProductTexts.h"
#include "Registry_win32.h"
#include "ScopedKey_win32.h"
#include "Shortcuts_win32.h"

namespace {

// Where the user's choice of screen saver is kept.
const char DesktopKey[] = "Control Panel\\Desktop";
const char ScreenSaverValue[] = "SCRNSAVE.EXE";
// The product key's parents that setup created for it, deepest first.
const char* const ProductParentKeys[] = {"SOFTWARE\\Tarvik\\Lunar tapestry", "SOFTWARE\\Tarvik"};

bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool SamePath(const std::string& a, const std::string& b) {
    return CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a.c_str(), -1, b.c_str(), -1) ==
           CSTR_EQUAL;
}

std::string ShortPathOf(const std::string& path) {
    char buffer[MAX_PATH] = {};
    const DWORD length = GetShortPathNameA(path.c_str(), buffer, sizeof(buffer));
    return length > 0 && length < sizeof(buffer) ? buffer : "";
}

// A file that is gone already counts as removed.
void RemoveFile(const std::string& path, TRemovalOutcome& outcome) {
    if (!Exists(path))
        return;
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);  // a read-only file goes too
    if (!DeleteFileA(path.c_str()))
        outcome.NotRemoved.push_back(path);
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
    if (SamePath(chosen, saverPath) || (!shortPath.empty() && SamePath(chosen, shortPath)))
        RegDeleteValueA(key.Get(), ScreenSaverValue);
}

void RemoveShortcut(const std::string& shellFolder, TRemovalOutcome& outcome) {
    if (shellFolder.empty())
        return;
    const std::string programs = GetProgramsFolder();
    if (programs.empty())
        return;
    const std::string group = programs + "\\" + shellFolder;
    RemoveFile(group + "\\" + SettingsShortcutName, outcome);
    // The group folder, and the folders setup made above it, when nothing else is in them.
    RemoveFolderChain(group, programs);
}

}  // namespace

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
        if (except.empty() || !SamePath(folder + "\\" + name, except))
            onlyThat = false;
    } while (onlyThat && FindNextFileA(search, &found));
    FindClose(search);
    return onlyThat;
}

TRemovalOutcome RemoveProduct(const TInstallRecord& record, const std::string& keepFile) {
    TRemovalOutcome outcome;
    if (!record.InstallFolder.empty()) {
        for (const char* name : InstallFolderFiles) {
            const std::string path = record.InstallFolder + "\\" + name;
            if (keepFile.empty() || !SamePath(path, keepFile))
                RemoveFile(path, outcome);
        }
    }
    // Only a file that is ours by name: the entry could have been edited to name another.
    if (!record.ScreenSaverPath.empty() &&
        SamePath(NameOfPath(record.ScreenSaverPath), ScreenSaverFileName)) {
        RemoveFile(record.ScreenSaverPath, outcome);
        ClearScreenSaverChoice(record.ScreenSaverPath);
    }
    RemoveShortcut(record.ShellFolder, outcome);

    RemoveKey(std::string(AppPathsKey) + "\\" + ScreenSaverFileName, outcome);
    RemoveKey(UninstallKey, outcome);
    RemoveKey(ProductKey, outcome);
    for (const char* parent : ProductParentKeys)
        if (KeyIsEmpty(parent))
            RegDeleteKeyA(HKEY_LOCAL_MACHINE, parent);

    if (!record.InstallFolder.empty() && Exists(record.InstallFolder)) {
        if (!FolderHoldsOnly(record.InstallFolder, keepFile))
            outcome.FolderKeptForUserFiles = true;
        else if (keepFile.empty() && !RemoveDirectoryA(record.InstallFolder.c_str()))
            outcome.NotRemoved.push_back(record.InstallFolder);
    }
    return outcome;
}
