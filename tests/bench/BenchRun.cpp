/*
 * Runs the extraction over an archive held in memory. The constructor registers the vector's bytes
 * as resource "#101" of type "ARC", and each run opens that resource as a stream. Verify and
 * ExtractTo share RunExtraction, where a null folder turns on VerifyOnly.
 */
#include "BenchRun.h"

#include <string>

#include "ExtractHost.h"
#include "ExtractRun.h"
#include "PlatformFile.h"

namespace {

// Every entry goes into the folder under its own name; nothing is reported.
class TFolderHost : public TExtractHost {
public:
    explicit TFolderHost(const std::filesystem::path* folder) : FFolder(folder) {}
    // With no folder the target is the bare entry name; that case arises only for verify-only
    // runs.
    void OnGetTargetPath(const std::string& entryName, std::string& target) override {
        target = FFolder ? (*FFolder / entryName).string() : entryName;
    }

private:
    const std::filesystem::path* FFolder;
};

bool RunExtraction(const std::filesystem::path* folder) {
    TFolderHost host(folder);
    TMyResourceStream archive;
    archive.Open("#101");
    TExtractRun run(host);
    run.VerifyOnly = folder == nullptr;
    return run.ExtractArchive(archive) == ResultOk;
}

}  // namespace

// The archive is held by reference, so the caller's vector must outlive this object and must not
// reallocate.
TBenchRun::TBenchRun(const std::vector<uint8_t>& archive) : FArchive(archive) {
    Platform::RegisterResource("#101", "ARC", FArchive.data(),
                               static_cast<int32_t>(FArchive.size()));
}

TBenchRun::~TBenchRun() {
    // Registers no data under the same name and type once the borrowed bytes may stop being valid.
    Platform::RegisterResource("#101", "ARC", nullptr, 0);
}

bool TBenchRun::Verify() {
    return RunExtraction(nullptr);
}

bool TBenchRun::ExtractTo(const std::filesystem::path& folder) {
    return RunExtraction(&folder);
}
