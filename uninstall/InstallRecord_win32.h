#pragma once
// What setup recorded about an install, read back from the registry: the install folder, the
// Start-menu group and the installed screen saver.

#include <string>

struct TInstallRecord {
    bool ProductKeyFound = false;
    bool UninstallKeyFound = false;
    std::string InstallFolder;    // "InstallDir", with a trailing separator removed as setup did
    std::string ShellFolder;      // the group, relative to the Programs folder; may be empty
    std::string ScreenSaverPath;  // the App Paths entry's default value; may be empty
};

TInstallRecord ReadInstallRecord();
