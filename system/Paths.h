#pragma once
// Disk and whole-folder-chain operations shared by the installer, over the path strings of
// PathNames.h. Paths are 8-bit strings in the system's ANSI code page. Nothing here keeps state
// between calls, so any thread may use it.

#include <cstdint>
#include <string>
#include <vector>

#include "PathNames.h"

#ifdef _WIN32
// Free bytes of the drive (or network share) that holds `path`, held at 0xFFFFFFFF when more
// are free (FreeSpace.h); 0 when unknown.
uint32_t DriveFreeSpace(const std::string& path);
// Creates every missing folder of `path`. One trailing separator is removed from `path` itself.
// `existingPart` receives the leading part that already existed. On a failed creation the
// folders made by this call are removed again.
bool MakeFolderChain(std::string& path, std::string& existingPart);
// The folders of the full path `path` (itself and its parents below the drive or share root)
// that do not exist now, parents first: what MakeFolderChain will create.
std::vector<std::string> MissingFolders(const std::string& path);
// Removes `path` and its parents, deepest first, down to (not including) `root`; stops at the
// first folder that cannot be removed.
void RemoveFolderChain(const std::string& path, const std::string& root);
#endif
