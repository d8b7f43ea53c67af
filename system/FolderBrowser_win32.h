#pragma once
// The system's folder-browse dialog, for the Browse buttons of the destination and group pages.
// UI thread.

#include <windows.h>

#include <shlobj.h>

#include <string>

constexpr UINT BrowseFileSystemFoldersOnly = BIF_RETURNONLYFSDIRS | BIF_DONTGOBELOWDOMAIN;

// Shows the dialog, rooted at the current user's Programs folder when `programsRoot` is set.
// True, with `path` set, when the user chose a folder that has a file-system path; otherwise
// false and `path` is left alone.
bool BrowseForFolder(HWND owner,
                     const std::string& title,
                     std::string& path,
                     bool programsRoot,
                     UINT flags);
