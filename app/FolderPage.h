#pragma once
// The destination folder page: where the product goes. Proposes the Program Files folder with
// "\Lunar tapestry", offers Browse, and checks the choice at Next: a full path (forward slashes
// become backslashes) that is no drive or share root, has no "." or ".." parts and leaves room
// for the payload's names within the system's path limit; a warning for a folder that is not
// on a local fixed disk. UI thread.

#include <windows.h>

#include <string>

INT_PTR CALLBACK FolderPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
