#pragma once
// Path strings: where a name's folder ends and its file name begins, and names beside the
// running program. Paths are 8-bit strings in the system's ANSI code page. Nothing here keeps
// state between calls, so any thread may use it.

#include <string>

// Only / and \ separate folders; a colon does not.
bool IsSlash(char c);
// Up to and including the last /, : or \ (so C:file splits into C: and file); empty if none.
std::string FolderOfPath(const std::string& path);
// What follows the last /, : or \ ; the whole path if it holds none.
std::string NameOfPath(const std::string& path);
// `path` less one trailing / or \, unless only a drive's root would be left ("C:\" stays).
std::string WithoutTrailingSeparator(const std::string& path);
// The running executable's folder, ending in a separator.
std::string ExeFolder();
// ExeFolder followed by the file-name part of `path`.
std::string PathBesideExe(const std::string& path);
