#pragma once
// The exit codes of setup.exe and LTRemove.exe when they run unattended (/S), with the numbers
// Windows Installer gives its own: deployment tools (and their administrators) already read
// them. One table for both programs; each uses the rows that apply to it. The wizard, and
// setup's /? box, end with ExitDone.

enum TExitCode : int {
    ExitDone = 0,               // installed / removed
    ExitDoneAtRestart = 3010,   // done; a file in use is replaced or removed at the next restart
    ExitFailed = 1603,          // failed and undone (setup) / something stays (removal); see log
    ExitDiskFull = 112,         // not enough disk space; undone
    ExitAnotherRunning = 1618,  // another setup or uninstaller is running
    ExitPackageDamaged = 1620,  // the setup program's payload is damaged
    ExitNotInstalled = 1605,    // nothing to remove
    ExitDeclined = 1602,        // the user answered No to the uninstaller's question
    ExitNewerInstalled = 1638,  // a newer version is installed; nothing changed
    ExitInvalidCommandLine = 1639,  // unknown switch, refused folder or group, unwritable log
};
