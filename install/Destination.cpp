/*
 * Checks whether a path lies on a local fixed disk, taking the drive letter from the path itself
 * or else from the current folder.
 */
#include "Destination.h"

bool IsFixedDiskPath(const std::string& path) {
    std::string root;
    if (path.size() >= 2 && path[1] == ':') {
        root = path.substr(0, 2) + "\\";
    } else {
        char current[MAX_PATH] = {};
        GetCurrentDirectoryA(sizeof(current), current);
        // If GetCurrentDirectoryA fails, the zeroed buffer makes this test return false.
        if (current[1] != ':')
            return false;
        root = std::string(current, 2) + "\\";
    }
    return GetDriveTypeA(root.c_str()) == DRIVE_FIXED;
}
