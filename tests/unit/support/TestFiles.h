#pragma once
// Temporary folders and file helpers shared by the tests; portable (std::filesystem), so the
// same tests run natively and under Wine.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class TTempFolder {  // a fresh, empty folder, removed with everything in it
public:
    TTempFolder();
    ~TTempFolder();
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    const std::filesystem::path& Path() const { return FPath; }
    std::string File(const std::string& name) const { return (FPath / name).string(); }

private:
    std::filesystem::path FPath;
};

std::string FixturePath(const std::string& relative);
bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadWholeFile(const std::string& path);
bool FileExists(const std::string& path);

// Local last-write time of a file as {year, month, day, hour, minute, second}.
std::vector<int> LocalWriteTime(const std::string& path);
// Its last-write time in 100-nanosecond intervals since 1 January 1601, UTC; 0 when unknown.
uint64_t WriteFileTime(const std::string& path);
