#pragma once
// The progress page: runs the installation and shows its progress. Its activation starts the
// extraction worker; the workers' messages (Messages.h) drive it to the finished state, where
// the only way on is the "Close" button. UI thread.

#include <windows.h>

#include <string>

#include "InstallSession.h"

INT_PTR CALLBACK ProgressPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// The wizard was left while the install ran (Cancel, then OK): the extraction stops at its next
// buffer and both workers are waited for, then everything the install changed is undone (files,
// folders, records, the shortcut); nothing is launched after it. Nothing when no install runs.
void StopUnfinishedInstall(TInstallSession& session);

// The finished state: "Finished.", the closing text shown, Cancel disabled, "Close".
void EnterFinishState(HWND page);
