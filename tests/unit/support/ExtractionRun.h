#pragma once
// Runs an extraction over an archive in memory the way setup.exe runs its payload: the bytes
// served as resource "#101" of type "ARC", one TExtractRun with the caller's host. And a host
// that records everything a run tells it, with a target policy the test chooses.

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

// Serves `archive` as "#101" for the life of the object.
class TServedArchive {
public:
    explicit TServedArchive(const std::vector<uint8_t>& archive);
    ~TServedArchive();
    TServedArchive(const TServedArchive&) = delete;
    TServedArchive& operator=(const TServedArchive&) = delete;

private:
    std::vector<uint8_t> FBytes;
};

// One run over `archive` served as "#101"; returns the run's ExtractResult.
TExtractResult RunExtraction(const std::vector<uint8_t>& archive,
                             TExtractHost& host,
                             bool verifyOnly = false);
// The same over whatever is registered as "#101" (nothing, for a missing resource).
TExtractResult RunExtractionOfRegistered(TExtractHost& host);
