#pragma once
// The program group page: the Start-menu group that receives the shortcut.

#include <windows.h>

INT_PTR CALLBACK GroupPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
