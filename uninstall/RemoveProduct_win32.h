#pragma once
// Removes what setup created, as its records describe it: the payload files in the install
// folder, the screen saver, the settings shortcut and the emptied group folder, the product,
// App Paths and Uninstall keys with the product's emptied parent keys, and the install folder
// when nothing is left in it. Never removes a file setup did not install: a folder that still
// holds the user's own files stays. UI thread.

#include <string>
#include <vector>

#include "InstallRecord_win32.h"

struct TRemovalOutcome {
    std::vector<std::string> NotRemoved;  // what could not be removed, one item a line
    bool FolderKeptForUserFiles = false;  // the install folder holds files setup did not put
};

// `keepFile`: a file of the install folder to leave for later (the running uninstaller), or
// empty. The install folder is then left too, when that file is all it holds.
TRemovalOutcome RemoveProduct(const TInstallRecord& record, const std::string& keepFile);

// True when `folder` holds nothing but, possibly, `except` (a full path; may be empty).
bool FolderHoldsOnly(const std::string& folder, const std::string& except);
