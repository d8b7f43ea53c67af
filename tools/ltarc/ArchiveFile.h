#pragma once
// Serves an archive file to the extraction core as the resource "#101" of type "ARC", the way
// setup.exe carries its payload, so the tool runs the very same reader and driver.

#include <cstdint>
#include <string>
#include <vector>

class TArchiveFile {
public:
    TArchiveFile() = default;
    ~TArchiveFile();
    TArchiveFile(const TArchiveFile&) = delete;
    TArchiveFile& operator=(const TArchiveFile&) = delete;

    // False, with a message in `error`, when the file cannot be read.
    bool Load(const std::string& path, std::string& error);

private:
    std::vector<uint8_t> FBytes;
    bool FRegistered = false;
};
