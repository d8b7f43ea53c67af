/*
 * Opens the payload resource once and reads its headers; sizes and checksums are then answered
 * from those headers alone, and Stream rewinds for each reader.
 */
#include "Payload.h"

#include "DecimalText.h"
#include "resource.h"

bool TPayload::Open() {
    // The resource is named by its number in the "#" form; on failure the headers stay unread.
    if (!FStream.Open("#" + DecimalText(IDR_PAYLOAD_ARCHIVE)))
        return false;
    FHeaders = ReadArchiveHeaders(FStream);
    return true;
}

TAbstractStream& TPayload::Stream() {
    if (FStream.IsOpen())
        FStream.Seek(0, 0);
    return FStream;
}

TExtractResult TPayload::Check(int64_t expectedUnpackedTotal) {
    return CheckArchive(Stream(), expectedUnpackedTotal);
}

int64_t TPayload::EntrySize(const std::string& name) const {
    for (const TEntrySize& entry : FHeaders.Entries) {
        if (entry.Name == name)
            return entry.UnpackedSize;
    }
    return 0;
}

TFileFacts TPayload::EntryFacts(const std::string& name) const {
    TFileFacts facts;
    for (const TEntrySize& entry : FHeaders.Entries) {
        // With no early return, when names repeat the last matching header wins, whereas EntrySize
        // returns the first.
        if (entry.Name == name) {
            facts.Size = entry.UnpackedSize;
            facts.Crc = entry.DataCrc;
        }
    }
    return facts;
}
