/*
 * Test glue for the extraction code: a host that appends each callback's arguments to public
 * vectors in call order, and helpers that run a TExtractRun over a TMemoryStream built from the
 * archive bytes.
 */
#include "ExtractionRun.h"

#include "MemoryStream.h"
#include "PlatformFile.h"

void TRecordingHost::OnGetTargetPath(const std::string& entryName, std::string& target) {
    // The name is recorded before delegating, so AskedFor lists every query even when TargetFor
    // changes the target.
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

TExtractResult RunExtraction(const std::vector<uint8_t>& archive, TExtractRun& run) {
    TMemoryStream stream(archive);
    // The stream lives only for this call, so the run must finish with it before returning.
    return run.ExtractArchive(stream);
}

TExtractResult RunExtraction(const std::vector<uint8_t>& archive,
                             TExtractHost& host,
                             bool verifyOnly) {
    TExtractRun run(host);
    run.VerifyOnly = verifyOnly;
    // The run gets the fixed install time as its file time, as setup's own run does.
    run.FileTime = SetupInstallTime;
    return RunExtraction(archive, run);
}
