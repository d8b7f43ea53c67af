#pragma once
// The setup's records in the system registry, all under HKEY_LOCAL_MACHINE and all string
// values: the product key (where the product went, and its Start-menu group), the App Paths
// entry of the screen saver file and the Uninstall entry. Values are written, never read back
// and never deleted. UI thread.

#include <windows.h>

#include <string>

constexpr char ProductKey[] = "SOFTWARE\\Tarvik\\Lunar tapestry\\1.0";
constexpr char AppPathsKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths";
constexpr char UninstallKey[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Lunar tapestry";
constexpr char UninstallerName[] = "LTRemove.exe";

// True when the product key exists and opens for reading; its values play no part.
bool FindPreviousInstall();

// Writes the product, App Paths and Uninstall records from `targetFolder` (stored as given) and
// the install state's InstallFolder and ScreenSaverPath. Each key is handled whatever became of
// the one before; true when all three were written. Without a screen saver file name there is
// no App Paths entry to write, which also makes the result false.
bool WriteInstallRecords(const std::string& targetFolder);

// Records the Start-menu group, relative to the Programs folder, in the product key.
bool WriteShellFolder(const std::string& shortcutSubPath);

// One REG_SZ value; an empty name is the key's default value. The outcome is not examined.
void SetStringValue(HKEY key, const char* name, const std::string& text);
