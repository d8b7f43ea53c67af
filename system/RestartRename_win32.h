#pragma once
// A file that is in use is replaced when the computer next restarts: the new contents wait
// beside it under a temporary name, and the system's list of renames to make at the next start
// (the Session Manager's "PendingFileRenameOperations", which MoveFileEx fills) names the pair.
// Only a committed install schedules one (ChangeJournal_win32.cpp says why), so nothing ever
// has to be taken out of that list again. Paths are ANSI strings.

#include <string>

// Has `waiting` replace `target` at the next restart. False when the system refused.
bool ReplaceAtRestart(const std::string& waiting, const std::string& target);
