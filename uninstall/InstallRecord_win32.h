#pragma once
// What setup recorded about an install, read back from the registry: the install folder, the
// Start-menu group, the installed screen saver and the record of every file and folder setup
// wrote (InstallLog.h). Nothing here is trusted yet: the removal checks each path first.

#include <string>

#include "InstallLog.h"

struct TInstallRecord {
    bool ProductKeyFound = false;
    bool UninstallKeyFound = false;
    std::string InstallFolder;    // "InstallDir", with a trailing separator removed as setup did
    std::string ShellFolder;      // the group, relative to the Programs folder; may be empty
    std::string ScreenSaverPath;  // the App Paths entry's default value; may be empty
    bool LogFound = false;        // a readable record of what setup wrote (older setups kept none)
    TInstallLog Log;
};

TInstallRecord ReadInstallRecord();
