#pragma once
// What the destination folder must allow, for the destination page and the silent road alike.

#include <windows.h>

#include <cstddef>
#include <string>

#include "PayloadFiles.h"

// The longest destination folder: every payload file (the screen saver too, which lands here
// when the Windows folder cannot take it; the extraction's temporary names are shorter) must
// fit behind it and a separator within the system's path limit, and CreateDirectoryA takes
// no more than MAX_PATH - 12 characters with its closing zero.
inline constexpr size_t MaxInstallFolderLength = MAX_PATH - 2 - LongestPayloadName < MAX_PATH - 13
                                                     ? MAX_PATH - 2 - LongestPayloadName
                                                     : MAX_PATH - 13;

// True when the drive of `path` (or of the current folder, for a path without a drive letter)
// is a local fixed disk.
bool IsFixedDiskPath(const std::string& path);
