#pragma once
// A running program cannot delete its own file. The uninstaller that runs from the install
// folder therefore hands its last removals to a copy of itself in a fresh private folder under
// the temporary folder: the copy waits until the uninstaller has ended, however long that takes
// (through a handle to it that the copy inherits), deletes the uninstaller's file and then the
// folders setup created for it, each only when empty.
//
// The copy's folder gets a new name created exclusively (no folder or link planted there is
// used), and the copy is created exclusively inside it. While the copy is checked against the
// running program and started (by its full path), a handle without write or delete sharing
// holds it, so nobody can change or swap it. That handle and one of the folder's are opened
// delete-on-close and inherited by the copy alone: the system deletes the file when the copy
// ends, and the folder with it when it closes the folder's handle last; otherwise the empty
// folder goes at the next start, as the copy asks before it ends.

#include <windows.h>

#include <string>
#include <vector>

// The argument that starts the copy's work: /finish HANDLE "FILE" ["FOLDER"...], HANDLE the
// uninstaller's process handle that the copy inherits, in decimal.
constexpr char FinishArgument[] = "/finish";

// Starts the copy, which removes `selfPath` and then `folders` in their order (each only when
// empty); false when it could not be started (the caller then reports its own file as not
// removed).
bool StartFinishingCopy(const std::string& selfPath, const std::vector<std::string>& folders);

// The copy's work, given the rest of its command line after FinishArgument. Exit code.
int FinishRemoval(const char* arguments);
