#pragma once
// The module handle of the running executable. Every resource lookup (dialogs, bitmap, icons,
// licence, payload) and the host window class use it. In a test program it is the test
// program's own module, so a test can bring its own resources.

#include <windows.h>

extern const HINSTANCE ModuleInstance;
