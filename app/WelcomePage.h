#pragma once
// The first wizard page: a greeting beside the wizard picture. Only Next leads on.

#include <windows.h>

INT_PTR CALLBACK WelcomePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
