#pragma once
// Checks on folder and file paths: the destination that setup installs into, the Start-menu
// group below the Programs folder, and the paths the uninstaller reads back from the registry
// before it removes anything. Plain string rules (no file system access), so any thread and any
// system may use them. Paths are 8-bit strings in the system's ANSI code page; names compare
// without regard to the case of ASCII letters.

#include <cstddef>
#include <string>

// What is wrong with a path, in the order the checks are made.
enum class TPathProblem {
    None,
    Empty,           // nothing typed
    RootFolder,      // a drive root (C:, C:\, C:/) or the root of a network share
    NotFullPath,     // neither a drive letter, a colon and a separator nor \\server\share
    NotBelowFolder,  // a group that starts with a drive or a separator, or has a "." or ".." part
    EmptyPart,       // two separators in a row (the leading two of a share aside)
    DotPart,         // a "." or ".." part (dots and blanks only)
    BadCharacter,    // a character that no file or folder name may hold
    NameEnd,         // a name ending in a dot or a blank
    DeviceName,      // CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, with or without extension
    TooLong,         // longer than the caller's limit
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

// The one rule for the names of a path, full (after its "C:\" or the "\\" of a share) or
// relative: the first of EmptyPart, DotPart, BadCharacter, NameEnd and DeviceName that a name
// shows, or None. The system drops the dots and blanks at a name's end ("LT." opens "LT") and
// opens a device for a device name in any folder ("C:\Games\nul.txt" is NUL), so such a path
// does not name what it says. A single closing separator is allowed; a relative path that is
// empty or starts with a separator has an empty name.
TPathProblem CheckPathNames(const std::string& path);

// A full path that passes CheckPathNames: safe to act on as named.
bool IsPlainFullPath(const std::string& path);

// The first problem of `path` as a destination folder, `maxLength` characters at most (after
// a single closing separator is dropped), or TPathProblem::None.
TPathProblem CheckInstallFolder(const std::string& path, size_t maxLength);

// The first problem of `group` as a Start-menu group, a folder below the Programs folder
// written relative to it: Empty, NotBelowFolder (a drive, a leading separator, a "." or ".."
// part), or what CheckPathNames finds; or TPathProblem::None.
TPathProblem CheckGroupName(const std::string& group);

// The same folder written the one way: backslashes, no closing separator unless it is a drive
// root ("C:\").
std::string NormalFolder(const std::string& folder);

// True when `path` names something below `folder` (not the folder itself). Both must be plain
// full paths; either slash may separate.
bool IsInsideFolder(const std::string& path, const std::string& folder);

// The path as the system opens it: the dots and blanks at the end of each name dropped
// ("C:\Games\LT.\x" opens C:\Games\LT\x); "." and ".." parts are left as they are.
std::string AsOpened(const std::string& path);

// The path written one way (NormalFolder) with ASCII letters in lower case: two paths are the
// same path (IsSamePath) exactly when their keys are equal, so keys can be sorted and searched.
std::string PathKey(const std::string& path);

// True when both name the same path, case aside and either slash.
bool IsSamePath(const std::string& a, const std::string& b);
