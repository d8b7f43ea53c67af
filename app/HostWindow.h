#pragma once
// The one top-level window of the process: visible, of zero size, without content. It owns the
// message boxes shown before the wizard, parents the wizard, and marks a running setup so that
// a second one can find it by its class.

#include <windows.h>

// Refuses a second instance (brings the first one's window to the front and ends the process),
// then registers the class and creates the window. Never returns on failure: the process ends,
// silently, with exit code 0.
HWND CreateHostWindow();

LRESULT CALLBACK HostWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
