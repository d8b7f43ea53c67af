/*
 * Reads setup's record from the registry in three separate key lookups, each key closed at the end
 * of its block; a lookup that fails leaves its fields at their defaults.
 */
#include "InstallRecord_win32.h"

#include <windows.h>

#include "Paths.h"
#include "PayloadFiles.h"
#include "ProductIdentity.h"
#include "Registry_win32.h"
#include "ScopedKey_win32.h"
#include "Shortcuts_win32.h"

TInstallRecord ReadInstallRecord() {
    TInstallRecord record;
    {
        TScopedKey key;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, ProductKey, 0, KEY_READ, key.Receive()) ==
            ERROR_SUCCESS) {
            record.ProductKeyFound = true;
            record.InstallFolder = ReadStringValue(key.Get(), InstallDirValue);
            record.ShellFolder = ReadStringValue(key.Get(), ShellFolderValue);
        }
    }
    if (record.ProductKeyFound)
        record.LogFound = ReadInstallLog(ProductKey, record.Log);
    if (!record.LogFound)
        record.Log = TInstallLog();  // a damaged record counts as none
    // Setup wrote files into the folder with one trailing separator removed (except a root).
    record.InstallFolder = WithoutTrailingSeparator(record.InstallFolder);
    {
        TScopedKey key;
        const std::string appPaths = std::string(AppPathsKey) + "\\" + ScreenSaverFileName;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, appPaths.c_str(), 0, KEY_READ, key.Receive()) ==
            ERROR_SUCCESS)
            record.ScreenSaverPath = ReadStringValue(key.Get(), "");
    }
    {
        TScopedKey key;
        // Only whether the uninstall key opens matters.
        record.UninstallKeyFound = RegOpenKeyExA(HKEY_LOCAL_MACHINE, UninstallKey, 0, KEY_READ,
                                                 key.Receive()) == ERROR_SUCCESS;
    }
    return record;
}
