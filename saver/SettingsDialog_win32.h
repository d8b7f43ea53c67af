#pragma once
// The screen saver's settings dialog: speed, star density and the chime, with OK (stores them
// for the current user), Cancel (keeps what was stored) and Defaults (puts the defaults into
// the dialog, stored only with OK). UI thread.

#include <windows.h>

// Shows the dialog owned by `owner` (may be none) until the user closes it; exit code of the
// process.
int RunSettingsDialog(HINSTANCE instance, HWND owner, double moonPhase);
