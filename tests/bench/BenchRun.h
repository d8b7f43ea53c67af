#pragma once
// Our extraction run over an archive in memory, as the benchmark times it: verified with the
// output discarded, or extracted into a folder.

#include <cstdint>
#include <filesystem>
#include <vector>

class TBenchRun {
public:
    explicit TBenchRun(const std::vector<uint8_t>& archive);
    ~TBenchRun();
    TBenchRun(const TBenchRun&) = delete;
    TBenchRun& operator=(const TBenchRun&) = delete;

    // True when every entry came out with its checksum matching.
    bool Verify();
    bool ExtractTo(const std::filesystem::path& folder);

private:
    const std::vector<uint8_t>& FArchive;
};
