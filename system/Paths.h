#pragma once
// Path strings and whole-folder-chain operations shared by the installer. Paths are 8-bit
// strings in the system's ANSI code page. Nothing here keeps state between calls, so any thread
// may use it.

#include <cstdint>
#include <string>

// Only / and \ separate folders; a colon does not.
bool IsSlash(char c);
// Up to and including the last /, : or \ (so C:file splits into C: and file); empty if none.
std::string FolderOfPath(const std::string& path);
// What follows the last /, : or \ ; the whole path if it holds none.
std::string NameOfPath(const std::string& path);
// The running executable's folder, ending in a separator.
std::string ExeFolder();
// ExeFolder followed by the file-name part of `path`.
std::string PathBesideExe(const std::string& path);

#ifdef _WIN32
// Free bytes of the drive (or network share) that holds `path`, modulo 2^32; 0 when unknown.
uint32_t DriveFreeSpace(const std::string& path);
// Creates every missing folder of `path`. One trailing separator is removed from `path` itself.
// `existingPart` receives the leading part that already existed. On a failed creation the
// folders made by this call are removed again.
bool MakeFolderChain(std::string& path, std::string& existingPart);
// Removes `path` and its parents, deepest first, down to (not including) `root`; stops at the
// first folder that cannot be removed.
void RemoveFolderChain(const std::string& path, const std::string& root);
#endif
