#pragma once
// The progress page: runs the installation and shows its progress. Its activation starts the
// extraction worker; the workers' messages (Messages.h) drive it to the finished state, where
// the only way on is the "Close" button. UI thread.

#include <windows.h>

#include <string>

#include "Registry_win32.h"

INT_PTR CALLBACK ProgressPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// The finished state: "Finished.", the closing text shown, Cancel disabled, "Close".
void EnterFinishState(HWND page);

// The records of this install: `targetFolder` as the user gave it, and what the extraction
// made (InstallFolder, the screen saver's path).
TInstallRecords InstallRecordsOf(const std::string& targetFolder);
