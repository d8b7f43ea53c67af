#pragma once
// The road from the host window to the end of the wizard: the rich edit library, the licence,
// the sheet, and afterwards the hand-over of the new screen saver to the Display control
// panel's installer. UI thread only.

#include <windows.h>

#include <string>

#include "InstallSession.h"

// The command that hands a screen saver file to the Display control panel's installer. The
// path follows unquoted: the installer takes the rest of the command line as the path.
std::string ScreenSaverInstallerCommand(const std::string& screenSaverPath);

// How the installer was started, if at all.
enum class TLaunchRoute {
    NotStarted,    // neither road could start it; the setup does not report it
    DesktopShell,  // by the desktop's shell, as the user signed in at the desktop
    Direct,        // by the setup itself, with the setup's own rights
};

// Starts that command with the Windows folder as current folder, and does not wait for it:
// through the desktop's shell where there is one to ask, so that the installer runs as the
// user of the desktop (it changes that user's screen saver), not as the elevated setup;
// otherwise directly, as the setup.
TLaunchRoute LaunchScreenSaverInstaller(const std::string& screenSaverPath);

// Runs the wizard for `session` parented to the host window, closes the host, then launches the
// installer when the install asked for it (the session's LaunchSettings). Both workers have
// ended when it returns.
void RunWizard(HWND hostWindow, TInstallSession& session);
