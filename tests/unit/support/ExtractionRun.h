#pragma once
// Runs an extraction over an archive in memory the way setup.exe runs its payload: one
// TExtractRun over a stream of the bytes, with the caller's host, every file stamped with the
// install time. And a host that records everything a run tells it, with a target policy the
// test chooses.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ExtractHost.h"
#include "ExtractRun.h"

class TRecordingHost : public TExtractHost {
public:
    // The target of an entry; when empty, the host's default (beside the program).
    std::function<void(const std::string& entryName, std::string& target)> TargetFor;

    void OnGetTargetPath(const std::string& entryName, std::string& target) override;
    void OnEntryStarted(const std::string& entryName, const TArcFileHeader& header) override;
    void OnEntryFinished(const std::string& entryName, TExtractResult result) override;
    void OnEntrySkipped(const std::string& entryName, const std::string& reason) override;
    void OnProgress(int64_t done, int64_t total) override;
    void OnErrorMessage(const std::string& text) override;
    void OnStatusMessage(const std::string& text) override;

    std::vector<std::string> AskedFor, Started, Statuses, Progress, Errors;
    std::vector<std::string> Skipped;  // "name: reason"
    std::vector<std::pair<std::string, TExtractResult>> Finished;
};

// The time setup gives every file it installs: 1 October 1997, 01:00:00, local time.
constexpr TDosTimeStamp SetupInstallTime = {0x2341, 0x0800};

// One run over `archive` as setup runs its payload; returns the run's ExtractResult.
TExtractResult RunExtraction(const std::vector<uint8_t>& archive,
                             TExtractHost& host,
                             bool verifyOnly = false);
// The same with the caller's run (its options set), over `archive`.
TExtractResult RunExtraction(const std::vector<uint8_t>& archive, TExtractRun& run);
