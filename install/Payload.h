#pragma once
// The payload that setup.exe carries: the archive in its resource IDR_PAYLOAD_ARCHIVE of type
// "ARC", opened once per run and handed to the check and to the extraction, and what its own
// headers say of its entries. One user at a time reads the stream: the check before the first
// page, then the extraction thread.

#include <cstdint>
#include <string>

#include "ArchiveCheck.h"
#include "ExtractResult.h"
#include "FileFacts.h"
#include "ProductIdentity.h"
#include "Streams.h"

// The time the extraction gives every installed file.
constexpr TDosTimeStamp InstallTimeStamp = {InstallDosDate, InstallDosTime};

class TPayload {
public:
    // Opens the resource and reads its headers; false when the program carries none.
    bool Open();
    bool IsOpen() { return FStream.IsOpen(); }
    // The archive, rewound to its first byte (closed when the program carries none).
    TAbstractStream& Stream();
    // Every header, every entry's checksum, and the unpacked total the build recorded.
    TExtractResult Check(int64_t expectedUnpackedTotal);
    // The sum of the entries' unpacked sizes, as the archive tool lists them; 0 without a
    // payload.
    int64_t UnpackedTotal() const { return FHeaders.UnpackedTotal; }
    // The unpacked size of the entry of that name; 0 when there is none.
    int64_t EntrySize(const std::string& name) const;
    // The size and CRC-32 of the entry's unpacked bytes, as its header gives them: what a file
    // equal to it has. Size -1 when there is no such entry.
    TFileFacts EntryFacts(const std::string& name) const;

private:
    TMyResourceStream FStream;
    TArchiveHeaders FHeaders;
};
