#include "ArchiveFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "PlatformFile.h"

TArchiveFile::~TArchiveFile() {
    if (FRegistered)
        Platform::RegisterResource("#101", "ARC", nullptr, 0);
}

bool TArchiveFile::Load(const std::string& path, std::string& error) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    uint8_t chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof(chunk), file)) > 0) {
        FBytes.insert(FBytes.end(), chunk, chunk + got);
        if (FBytes.size() > 0x7FFFFFFF) {
            std::fclose(file);
            error = path + ": larger than 2 GiB, which the archive format here cannot address";
            return false;
        }
    }
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        error = path + ": read error";
        return false;
    }
    FBytes.reserve(1);  // an empty file still needs an address to be registered
    Platform::RegisterResource("#101", "ARC", FBytes.data(), static_cast<int32_t>(FBytes.size()));
    FRegistered = true;
    return true;
}
