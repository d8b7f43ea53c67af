#pragma once
// Lays out a RAR 2.0 archive: the marker, the main header, and for each entry a file header
// (with its header and data checksums) followed by its packed data.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Rar20Definitions.h"
#include "Rar20Encoder.h"

namespace Packer {

struct TPackEntry {
    std::string Name;  // as stored: the reader takes it byte for byte
    std::vector<uint8_t> Data;
    uint32_t DosTime = 0;        // DOS date (high word) and time (low word)
    uint32_t Attributes = 0x20;  // DOS attributes; 0x20 = archive
};

struct TPackOptions {
    bool Solid = false;            // later entries continue the first one's decoder state
    bool StoreOnly = false;        // no compression at all (a stored archive is never solid)
    int32_t Level = DefaultLevel;  // MinLevel..MaxLevel
    bool UpperCaseMarker = false;  // "Rar!" rather than the "rar!" our payload carries
};

// Bytes of entry data done so far, of the total.
using TPackProgress = std::function<void(uint64_t done, uint64_t total)>;

constexpr uint8_t PackMethodStored = MethodStored;
constexpr uint8_t NeededVersion = 20;
constexpr uint16_t FileHasData = BlockHasData;
constexpr uint16_t FileContinuesSolid = FileSolid;
constexpr uint16_t ArchiveSolidFlag = ArchiveIsSolid;
// Header fields are 16 bits and offsets signed 32 bits.
constexpr size_t MaxNameLength = 0xFFFF - FileHeaderFixedSize;
constexpr uint64_t MaxArchiveSize = 0x7FFFFFFF;

// The whole archive in `archive`; false with a reason in `error` when the entries cannot be
// stored (an empty or too long name, an entry or archive of 2 GiB or more). `stats`, when
// given, receives what the encoder sent.
bool BuildArchive(const std::vector<TPackEntry>& entries,
                  const TPackOptions& options,
                  std::vector<uint8_t>& archive,
                  std::string& error,
                  const TPackProgress& progress = {},
                  TEncodeStats* stats = nullptr);

}  // namespace Packer
