#pragma once
// The record of what one installation wrote: every file with its size and CRC-32 as written,
// and every folder it created. Setup keeps it as one registry value, so that each update
// replaces the whole record in one step; the uninstaller removes only what it names. As text,
// one item a line:
//   F SIZE CRC PATH     a file written (size in decimal, CRC-32 in 8 hexadecimal digits)
//   D PATH              a folder created
// Paths are full paths in the system's ANSI code page. Portable; any thread.

#include <string>
#include <vector>

#include "FileFacts.h"

struct TLoggedFile {
    std::string Path;
    TFileFacts Facts;
};

struct TInstallLog {
    std::vector<TLoggedFile> Files;
    std::vector<std::string> Folders;  // in the order they were created: parents first
};

std::string FormatInstallLog(const TInstallLog& log);
// False when a line is not one of the two forms; `log` then holds the lines before it.
bool ParseInstallLog(const std::string& text, TInstallLog& log);

// `newer` with what `older` holds besides: the files of an earlier installation that this one
// did not write again (the uninstaller still checks each), and the folders it created.
TInstallLog MergeInstallLogs(const TInstallLog& newer, const TInstallLog& older);
