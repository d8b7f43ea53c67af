#include "ExtractionRun.h"

#include "PlatformFile.h"

void TRecordingHost::OnGetTargetPath(const std::string& entryName, std::string& target) {
    AskedFor.push_back(entryName);
    if (TargetFor)
        TargetFor(entryName, target);
    else
        TExtractHost::OnGetTargetPath(entryName, target);
}

void TRecordingHost::OnEntryStarted(const std::string& entryName, const TArcFileHeader&) {
    Started.push_back(entryName);
}

void TRecordingHost::OnEntryFinished(const std::string& entryName, TExtractResult result) {
    Finished.emplace_back(entryName, result);
}

void TRecordingHost::OnEntrySkipped(const std::string& entryName, const std::string& reason) {
    Skipped.push_back(entryName + ": " + reason);
}

void TRecordingHost::OnProgress(int64_t done, int64_t total) {
    Progress.push_back(std::to_string(done) + "/" + std::to_string(total));
}

void TRecordingHost::OnErrorMessage(const std::string& text) {
    Errors.push_back(text);
}

void TRecordingHost::OnStatusMessage(const std::string& text) {
    Statuses.push_back(text);
}

TServedArchive::TServedArchive(const std::vector<uint8_t>& archive) : FBytes(archive) {
    FBytes.reserve(1);  // an empty archive still needs an address to be registered
    Platform::RegisterResource("#101", "ARC", FBytes.data(), static_cast<int32_t>(FBytes.size()));
}

TServedArchive::~TServedArchive() {
    Platform::RegisterResource("#101", "ARC", nullptr, 0);
}

TExtractResult RunExtractionOfRegistered(TExtractHost& host) {
    TExtractRun run(host);
    return run.ExtractArchive();
}

TExtractResult RunExtraction(const std::vector<uint8_t>& archive,
                             TExtractHost& host,
                             bool verifyOnly) {
    TServedArchive served(archive);
    TExtractRun run(host);
    run.VerifyOnly = verifyOnly;
    return run.ExtractArchive();
}
