#pragma once
// A running program cannot delete its own file. The uninstaller that runs from the install
// folder therefore hands its last two removals to a copy of itself in the temporary folder:
// the copy waits until the uninstaller has ended, deletes its file and then the install folder
// when that is empty. The copy's own file is opened delete-on-close and that handle is
// inherited by the copy alone, so the system deletes it as soon as the copy ends: nothing is
// left behind, and no reboot is needed.

#include <windows.h>

#include <string>

// The argument that starts the copy's work: "/finish PID FOLDER".
constexpr char FinishArgument[] = "/finish";

// Starts the copy for `installFolder`; false when it could not be started (the caller then
// reports its own file as not removed).
bool StartFinishingCopy(const std::string& selfPath, const std::string& installFolder);

// The copy's work, given the rest of its command line after FinishArgument. Exit code.
int FinishRemoval(const char* arguments);
