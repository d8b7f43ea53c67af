#pragma once
// The destination folder page: where the product goes. Proposes the Program Files folder with
// "\Lunar tapestry", offers Browse, and checks the choice at Next: a full path (forward slashes
// become backslashes) that is no drive or share root, has no "." or ".." parts and leaves room
// for the payload's names within the system's path limit; a warning for a folder that is not
// on a local fixed disk. UI thread.

#include <windows.h>

#include <string>

#include "PayloadFiles.h"

// The longest destination folder: every payload file (the screen saver too, which lands here
// when the Windows folder cannot take it; the extraction's temporary names are shorter) must
// fit behind it and a separator within the system's path limit, and CreateDirectoryA takes
// no more than MAX_PATH - 12 characters with its closing zero.
inline constexpr size_t MaxInstallFolderLength = MAX_PATH - 2 - LongestPayloadName < MAX_PATH - 13
                                                     ? MAX_PATH - 2 - LongestPayloadName
                                                     : MAX_PATH - 13;

INT_PTR CALLBACK FolderPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// True when the drive of `path` (or of the current folder, for a path without a drive letter)
// is a local fixed disk.
bool IsFixedDiskPath(const std::string& path);
