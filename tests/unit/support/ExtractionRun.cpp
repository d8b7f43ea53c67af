#include "ExtractionRun.h"

#include "ArchiveReader.h"
#include "ExtractContext.h"
#include "ExtractDriver.h"

int32_t RunExtractionOfRegistered() {
    ArchiveStream = new TMyResourceStream;
    OutputStream = new TMyFileStream;
    ExtractArchive();
    delete ArchiveStream;
    delete OutputStream;
    ArchiveStream = nullptr;
    OutputStream = nullptr;
    FreeDecoderBuffers();
    return ExtractResult;
}

int32_t RunExtraction(const std::vector<uint8_t>& archive) {
    std::vector<uint8_t> resource = archive;
    resource.reserve(1);  // an empty archive still needs an address to be registered
    Platform::RegisterResource("#101", "ARC", resource.data(),
                               static_cast<int32_t>(resource.size()));
    const int32_t result = RunExtractionOfRegistered();
    Platform::RegisterResource("#101", "ARC", nullptr, 0);
    return result;
}
