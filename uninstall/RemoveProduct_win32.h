#pragma once
// Removes what setup created, as its records describe it. With setup's record of what it wrote
// (InstallLog.h): each file it names, only while its size and CRC-32 are still those setup wrote,
// and each folder setup created, only when empty; without one (an older setup): the payload's files
// by name in the install folder, each only while it equals the payload's file. Every path read back
// from the registry is checked first: a full path whose names pass the one path rule (a record line
// that fails it is listed in NotRemoved and never opened), inside the folder it belongs to (the
// install folder; the Windows folder for the screen saver; the Programs folder for the shortcut and
// its group). Then the settings shortcut, the product, App Paths and Uninstall keys with the
// product's emptied parent keys. A file in use is left to the system to remove at the next start; a
// file is read only when the system calls it a disk file. Never removes a file setup did not
// install: a folder that still holds the user's own files stays. UI thread.

#include <string>
#include <vector>

#include "InstallRecord_win32.h"

struct TRemovalOutcome {
    std::vector<std::string> NotRemoved;        // what could not be removed, one item a line
    std::vector<std::string> RemovedAtRestart;  // in use now; the system removes them at start
    bool FolderKeptForUserFiles = false;        // the install folder holds files setup did not put
    // `keepFile` is what setup installed (so it is to be removed once it is free), and the
    // folders setup created that hold it, deepest first, to remove after it when empty.
    bool KeptFileIsOurs = false;
    std::vector<std::string> FoldersForLater;
};

// `keepFile`: a file of the install folder to leave for later (the running uninstaller), or
// empty. The folders that hold it are then left too (FoldersForLater).
TRemovalOutcome RemoveProduct(const TInstallRecord& record, const std::string& keepFile);

// True when the running program's path `self` names the file `installedSelf`, however either
// is written: with short 8.3 names (a start by the short name), or with a name's closing dots
// or blanks, which the system drops. A path with a device's name is not looked up: the system
// would open the device.
bool IsSameProgram(const std::string& self, const std::string& installedSelf);

// True when `folder` holds nothing but, possibly, `except` (a full path; may be empty).
bool FolderHoldsOnly(const std::string& folder, const std::string& except);
