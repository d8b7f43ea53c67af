/*
 * Finds the saver's install folder through its App Paths entry in HKEY_LOCAL_MACHINE and resolves
 * data files inside it. FindDataFolder tries the entry named after the running program's file
 * name, then the one named after ScreenSaverFileName. DataFilePath accepts a file only if it
 * exists and is not a directory.
 */
#include "DataFolder_win32.h"

#include <windows.h>

#include "Paths.h"
#include "PayloadFiles.h"
#include "PlatformFile.h"
#include "Registry_win32.h"
#include "ScopedKey_win32.h"
#include "Shortcuts_win32.h"

namespace {

std::string AppPathsFolderOf(const std::string& fileName) {
    if (fileName.empty())
        return "";
    TScopedKey key;
    const std::string keyName = std::string(AppPathsKey) + "\\" + fileName;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyName.c_str(), 0, KEY_READ, key.Receive()) !=
        ERROR_SUCCESS)
        return "";
    return ReadStringValue(key.Get(), AppPathsFolderValue);
}

}  // namespace

std::string FindDataFolder() {
    // The entry is named after the installed file; a saver started under a short (8.3) name
    // still finds the product's own entry.
    const std::string program = Platform::ProgramPath();
    std::string folder;
    if (!program.empty())
        folder = AppPathsFolderOf(NameOfPath(program));
    // This fallback runs when the running name has no entry, or its entry has an empty or missing
    // folder value.
    if (folder.empty())
        folder = AppPathsFolderOf(ScreenSaverFileName);
    return WithoutTrailingSeparator(folder);
}

std::string DataFilePath(const std::string& folder, const char* name) {
    if (folder.empty())
        return "";
    const std::string path = folder + (IsSlash(folder.back()) ? "" : "\\") + name;
    const DWORD attributes = GetFileAttributesA(path.c_str());
    // A missing path and a directory by that name both give empty, so callers test a single
    // result.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return "";
    return path;
}
