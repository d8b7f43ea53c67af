#pragma once
// The one top-level window of the process: visible, of zero size, without content. It owns the
// message boxes shown before the wizard, parents the wizard, and marks a running setup so that
// a second one can find it by its class.

#include <windows.h>

// Refuses a second instance (brings the first one's window to the front and ends the process):
// one whose window is found on this desktop, or, when `anotherRunning` (the caller could not
// take the setup's mutex), one anywhere on the computer. Then registers the class and creates
// the window. Never returns on failure: the process ends, silently, with exit code 0.
HWND CreateHostWindow(bool anotherRunning);

// The silent setup's marker: the same class, a window that is never shown, so that a silent
// setup and a wizard never run at once. Nothing is brought to the front and the process goes
// on; `window` is the new window when Created.
enum class THostMarker { Created, AnotherRunning, Failed };
THostMarker CreateHiddenHostWindow(HWND& window);

LRESULT CALLBACK HostWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
