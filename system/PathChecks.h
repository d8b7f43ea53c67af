#pragma once
// Checks on full folder and file paths: the destination that setup installs into, and the paths
// the uninstaller reads back from the registry before it removes anything. Plain string rules
// (no file system access), so any thread and any system may use them. Paths are 8-bit strings
// in the system's ANSI code page; names compare without regard to the case of ASCII letters.

#include <cstddef>
#include <string>

// What is wrong with a destination folder, in the order the checks are made.
enum class TFolderProblem {
    None,
    Empty,          // nothing typed
    RootFolder,     // a drive root (C:, C:\, C:/) or the root of a network share
    NotFullPath,    // neither a drive letter, a colon and a separator nor \\server\share
    DotPart,        // a "." or ".." part
    BadCharacter,   // a character that no folder name may hold
    TooLong,        // longer than the caller's limit
};

// The path with every forward slash turned into a backslash.
std::string WithBackslashes(const std::string& path);

// A drive root ("C:", "C:\", "C:/"; the first character is not examined) or the root of a
// network share ("\\server\share", with or without a closing separator).
bool IsRootFolder(const std::string& path);

// A full path: a drive letter, a colon and a separator, or two separators, a server name, a
// separator and a share name; then names, each separator followed by one (a single closing
// separator allowed). Either slash counts as a separator.
bool IsFullPath(const std::string& path);

// True when a part of the path between separators is "." or "..".
bool HasDotPart(const std::string& path);

// True when the path holds a character that no file or folder name may hold (control
// characters, < > " | ? * and a colon other than the drive letter's).
bool HasBadCharacter(const std::string& path);

// A full path without "." or ".." parts and without bad characters: safe to act on as named.
bool IsPlainFullPath(const std::string& path);

// The first problem of `path` as a destination folder, `maxLength` characters at most (after
// a single closing separator is dropped), or TFolderProblem::None.
TFolderProblem CheckInstallFolder(const std::string& path, size_t maxLength);

// The same folder written the one way: backslashes, no closing separator unless it is a drive
// root ("C:\").
std::string NormalFolder(const std::string& folder);

// True when `path` names something below `folder` (not the folder itself). Both must be plain
// full paths; either slash may separate.
bool IsInsideFolder(const std::string& path, const std::string& folder);

// True when both name the same path, case aside and either slash.
bool IsSamePath(const std::string& a, const std::string& b);
