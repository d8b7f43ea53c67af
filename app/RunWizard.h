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

// Starts that command with the Windows folder as current folder, and does not wait for it.
// False when the process could not be started; the setup does not report it.
bool LaunchScreenSaverInstaller(const std::string& screenSaverPath);

// Runs the wizard for `session` parented to the host window, closes the host, then launches the
// installer when the install asked for it (the session's LaunchSettings). Both workers have
// ended when it returns.
void RunWizard(HWND hostWindow, TInstallSession& session);
