#pragma once
// The common controls (property sheets, progress bars, track bars) from the system folder's
// comctl32.dll, bound at run time: it is no KnownDLL, so a static import would be looked for
// beside the program first (SystemLibraries_win32.h). Each call does what the system's call of
// the same name does. UI thread.

#include <windows.h>

#include <commctrl.h>
#include <prsht.h>

// InitCommonControls; nothing happens when the library cannot be loaded.
void SystemInitCommonControls();
// InitCommonControlsEx; FALSE when the library cannot be loaded.
BOOL SystemInitCommonControlsEx(const INITCOMMONCONTROLSEX* controls);
// PropertySheetA; -1 (the system's failure result) when the library cannot be loaded.
INT_PTR SystemPropertySheetA(LPCPROPSHEETHEADERA header);
