#pragma once
// A file that is in use is replaced when the computer next restarts: the new contents wait
// beside it under a temporary name, and the system's list of renames to make at the next start
// (the Session Manager's "PendingFileRenameOperations", which MoveFileEx fills) names the pair.
// An install that is undone takes its pair out of that list again. Paths are ANSI strings.

#include <string>

// Where the system keeps the renames made at its next start, below HKEY_LOCAL_MACHINE.
constexpr char SessionManagerKey[] = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
constexpr wchar_t PendingRenamesValue[] = L"PendingFileRenameOperations";

// Has `waiting` replace `target` at the next restart. False when the system refused.
bool ReplaceAtRestart(const std::string& waiting, const std::string& target);

// Takes every rename of `waiting` out of the list. True when none is left in it (or there was
// none); false when the list could not be read or written back.
bool CancelReplaceAtRestart(const std::string& waiting);
