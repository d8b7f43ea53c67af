#pragma once
// Records in the system registry, all under HKEY_LOCAL_MACHINE: the product key (where the
// product went, and its Start-menu group), the App Paths entry of a program file and the
// Uninstall entry. String values, but for the Uninstall entry's numbers that Windows reads as
// numbers (EstimatedSize, NoModify, NoRepair). The caller names the keys and gives every text;
// the product key's value names are the product's own (ProductIdentity.h). Only the record of
// what was installed is read back (by a reinstall, which merges it, and by the uninstaller);
// nothing here deletes a key or value (the uninstaller does: uninstall/RemoveProduct_win32).
// Called on the thread that runs the install (the wizard's UI thread) or the removal.

#include <windows.h>

#include <cstdint>
#include <string>

#include "InstallLog.h"

constexpr char AppPathsKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths";
// An App Paths entry's value that holds the program's folder (its default value holds its path).
constexpr char AppPathsFolderValue[] = "Path";

// What one installation records; every text is stored as given.
struct TInstallRecords {
    std::string ProductKey;     // the product's own key
    std::string TargetFolder;   // "InstallDir" of the product key: the folder as the user gave it
    std::string InstallFolder;  // the folder as made: the App Paths "Path", the uninstaller's home
    std::string ProgramPath;    // full path of the file that gets the App Paths entry
    std::string UninstallKey;   // the product's entry below the system's Uninstall key
    std::string DisplayName;    // the Uninstall entry's "DisplayName"
    std::string UninstallerName;  // file name of the uninstaller in InstallFolder
    // What Add/Remove Programs (Settings > Apps) shows besides the name.
    std::string Publisher;         // "Publisher"
    std::string DisplayVersion;    // "DisplayVersion"
    uint32_t EstimatedSizeKb = 0;  // "EstimatedSize": the installed files, in KB
    // The uninstaller's switch for a removal without questions; when set, "QuietUninstallString"
    // holds the quoted uninstaller path followed by it.
    std::string QuietUninstallSwitch;
};

// The Uninstall entry's value that names the installed version.
constexpr char DisplayVersionValue[] = "DisplayVersion";

// The "DisplayVersion" of the Uninstall entry `uninstallKey`: empty when there is no such key
// or value, or one that is not a short string.
std::string ReadInstalledVersion(const std::string& uninstallKey);

// True when `productKey` exists and opens for reading; its values play no part.
bool FindPreviousInstall(const std::string& productKey);

// Writes the product key's "InstallDir", the App Paths entry named by the program's file name
// (default value: its path; "Path": InstallFolder) and the Uninstall entry ("DisplayName",
// "UninstallString": InstallFolder, a backslash and the uninstaller's name, quoted;
// "QuietUninstallString": that quoted path, a blank and QuietUninstallSwitch; then what Add/Remove
// Programs shows: "DisplayIcon" the quoted path, "DisplayVersion", "Publisher", "InstallLocation"
// InstallFolder, and the REG_DWORD values "EstimatedSize", "NoModify" = 1 and "NoRepair" = 1: there
// is nothing to modify or repair, only to remove). Each key is handled whatever became of the one
// before; true when all three were written. Without a program file name there is no App Paths entry
// to write, which also makes the result false.
bool WriteInstallRecords(const TInstallRecords& records);

// Records the Start-menu group, relative to the Programs folder, as "ShellFolder" of the
// product key.
bool WriteShellFolder(const std::string& productKey, const std::string& shortcutSubPath);

// The record of what the installation wrote (InstallLog.h), as the value "InstallLog" of the
// product key: one value, so that each update replaces the whole record at once.
bool WriteInstallLog(const std::string& productKey, const TInstallLog& log);
// False when the product key holds no such value, or one that is not a record.
bool ReadInstallLog(const std::string& productKey, TInstallLog& log);

// One REG_SZ value; an empty name is the key's default value. The outcome is not examined.
void SetStringValue(HKEY key, const char* name, const std::string& text);
// One REG_DWORD value. The outcome is not examined.
void SetNumberValue(HKEY key, const char* name, uint32_t number);
