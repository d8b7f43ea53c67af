#pragma once
// Removes what setup created, as its records describe it. With setup's record of what it wrote
// (InstallLog.h): each file it names, only while its size and CRC-32 are still those setup wrote,
// and each folder setup created, only when empty; without one (an older setup): the payload's files
// by name in the install folder, each only while it equals the payload's file. Every path read back
// from the registry is checked first: a full path whose names pass the one path rule, inside the
// folder it belongs to (an install folder: the recorded one, or one where an earlier install of the
// record put the uninstaller; the Windows folder for the screen saver; the Programs folder for the
// shortcut and its group), reached through no link. A line that fails a check is never passed over:
// while it names something, it is listed in NotRemoved. A file is checked and deleted through one
// handle that nobody else may write, delete or rename through, opened without following a link; a
// file in use is left to the system to remove at the next start. Never removes a file setup did
// not install: a folder that still holds the user's own files stays. Then the records
// (RemoveRecords): the product, App Paths and Uninstall keys with the product's emptied parent
// keys, unless something stayed. UI thread.

#include <string>
#include <vector>

#include "InstallRecord_win32.h"

struct TRemovalOutcome {
    std::vector<std::string> NotRemoved;        // what could not be removed, one item a line
    std::vector<std::string> RemovedAtRestart;  // in use now; the system removes them at start
    // Install folders that hold files setup did not put there: they stay.
    std::vector<std::string> FoldersKeptForUserFiles;
    // `keepFile` is what setup installed (so it is to be removed once it is free; its record
    // line), and the folders setup created that hold it, deepest first, to remove after it
    // when empty.
    bool KeptFileIsOurs = false;
    TLoggedFile KeptFileLine;
    std::vector<std::string> FoldersForLater;
    // The record's lines of what stays: the files in NotRemoved and the folders still there.
    TInstallLog Stayed;
};

// `keepFile`: a file of the install folder to leave for later (the running uninstaller), or
// empty. The folders that hold it are then left too (FoldersForLater).
TRemovalOutcome RemoveProduct(const TInstallRecord& record, const std::string& keepFile);

// After RemoveProduct (and whatever the caller could not remove added to `outcome.NotRemoved`):
// with nothing left, removes the product, App Paths and Uninstall keys and the product's emptied
// parent keys; otherwise keeps them so that Add/Remove Programs can remove the rest later, with
// the record rewritten to name only what stayed and the uninstaller `keepFile`. A key that cannot
// be removed or rewritten is added to NotRemoved.
void RemoveRecords(const TInstallRecord& record, TRemovalOutcome& outcome);

// The record's path of the running program `program` when it is the uninstaller of one of the
// record's install folders (however either is written); empty otherwise.
std::string RecordedPathOf(const TInstallRecord& record, const std::string& program);

// True when the running program's path `self` names the file `installedSelf`, however either
// is written: with short 8.3 names (a start by the short name), or with a name's closing dots
// or blanks, which the system drops. A path with a device's name is not looked up: the system
// would open the device.
bool IsSameProgram(const std::string& self, const std::string& installedSelf);

// True when `folder` holds nothing but, possibly, `except` (a full path; may be empty).
bool FolderHoldsOnly(const std::string& folder, const std::string& except);
