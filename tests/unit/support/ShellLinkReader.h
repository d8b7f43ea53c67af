#pragma once
// Reads the fields of a shell-link (.lnk) file that the tests check: the target's path, the
// description, the arguments and the icon location. Portable: works on the file's bytes.

#include <cstdint>
#include <string>
#include <vector>

struct TShellLinkFields {
    bool Valid = false;
    std::string TargetPath;  // the local base path of the link info
    std::string Description;
    std::string Arguments;
    std::string IconLocation;
    int32_t IconIndex = 0;
    bool HasWorkingFolder = false;
};

TShellLinkFields ReadShellLink(const std::vector<uint8_t>& bytes);
