#pragma once
// The progress page: runs the installation and shows its progress. Its activation starts the
// extraction worker; the workers' messages (Messages.h) drive it to the finished state, where
// the only way on is the "Close" button. UI thread.

#include <windows.h>

#include <string>

#include "InstallSession.h"
#include "Registry_win32.h"

INT_PTR CALLBACK ProgressPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// The wizard was left while the install ran (Cancel, then OK): the extraction stops at its next
// buffer and both workers are waited for, so that the process never ends in the middle of a
// write and no temporary file is left beside a target; nothing is launched after a stopped
// install. Nothing when no install runs.
void StopUnfinishedInstall(TInstallSession& session);

// The finished state: "Finished.", the closing text shown, Cancel disabled, "Close".
void EnterFinishState(HWND page);

// The records of this install: the target folder as the user gave it, and what the extraction
// made (the install folder, the screen saver's path).
TInstallRecords InstallRecordsOf(const TInstallSession& session);

// Writes the record of what this run installed (the session's InstalledItems), merged with what
// an earlier installation recorded and this one did not write again.
void RecordInstalledItems(const TInstallSession& session);
