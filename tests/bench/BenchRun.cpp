#include "BenchRun.h"

#include <string>

#include "ArchiveReader.h"
#include "ExtractContext.h"
#include "ExtractDriver.h"
#include "PlatformFile.h"

namespace {

bool RunDriver(const std::filesystem::path* folder) {
    TMyResourceStream archiveStream;
    TMyFileStream outputStream;
    ArchiveStream = &archiveStream;
    OutputStream = &outputStream;
    ExtractResult = 0;
    VerifyOnly = folder == nullptr;
    if (folder) {
        OnGetTargetPath = [folder](const std::string& entry, std::string& target) {
            target = (*folder / entry).string();
        };
    }
    ExtractArchive();
    OnGetTargetPath = nullptr;
    VerifyOnly = false;
    ArchiveStream = nullptr;
    OutputStream = nullptr;
    FreeDecoderBuffers();
    return ExtractResult == 0;
}

}  // namespace

TBenchRun::TBenchRun(const std::vector<uint8_t>& archive) : FArchive(archive) {
    BuildCrcTable();
    Platform::RegisterResource("#101", "ARC", FArchive.data(),
                               static_cast<int32_t>(FArchive.size()));
}

TBenchRun::~TBenchRun() {
    Platform::RegisterResource("#101", "ARC", nullptr, 0);
}

bool TBenchRun::Verify() {
    return RunDriver(nullptr);
}

bool TBenchRun::ExtractTo(const std::filesystem::path& folder) {
    return RunDriver(&folder);
}
