#pragma once
// Writes small RAR 2.0 archives for tests, block by block, with correct checksums unless a test
// asks for a wrong one. Its CRC-32 is computed bit by bit, independently of the reader's table.

#include <cstdint>
#include <string>
#include <vector>

namespace TestArchive {

using Bytes = std::vector<uint8_t>;

uint32_t Crc32(const uint8_t* data, size_t count);
inline uint32_t Crc32(const Bytes& data) {
    return Crc32(data.data(), data.size());
}
Bytes ReadFileBytes(const std::string& path);

struct TEntry {
    std::string Name;
    Bytes Packed;  // the data area
    uint32_t UnpackedSize = 0;
    uint32_t DataCrc = 0;  // CRC-32 of the unpacked bytes
    uint8_t NeededVersion = 20;
    uint8_t PackMethod = 0x30;
    uint16_t Flags = 0x8000;
    uint32_t Attributes = 0x20;
    uint32_t DosTime = 0x2A8E4C21;
    Bytes ExtraHeaderBytes;  // bytes after the name, inside the header
    bool BreakHeaderCrc = false;
    // Header fields written as given instead of as the entry's bytes say (damaged headers).
    int64_t PackedSizeField = -1;
    int32_t HeaderSizeField = -1;
};

// A stored entry: its packed bytes are its contents.
TEntry Stored(const std::string& name, const std::string& contents);
// A stored entry of `contents` whose data area carries `padding` further bytes, which the
// stored copy reads and drops.
TEntry StoredPadded(const std::string& name, const Bytes& contents, size_t padding);
// A stored entry of `contents` whose header declares `declared` bytes, with the checksum of
// what its data gives: only the size can tell that it is short (or long).
TEntry StoredDeclaring(const std::string& name, const Bytes& contents, uint32_t declared);

class TBuilder {
public:
    Bytes Marker(char r = 'r') const;
    TBuilder& Start(uint16_t arcFlags = 0,
                    uint16_t extraBytes = 0,
                    bool breakCrc = false,
                    char r = 'r');
    // A main header whose size field says `headerSize`; its 13 fixed bytes, checksum correct.
    TBuilder& StartWithHeaderSize(uint16_t headerSize);
    TBuilder& File(const TEntry& entry);
    // A block of another type; with data, its ExtraSize bytes follow.
    TBuilder& Block(uint8_t type, uint16_t flags, const Bytes& body, const Bytes& data);
    TBuilder& Raw(const Bytes& bytes);
    const Bytes& Result() const { return FBytes; }

private:
    Bytes FBytes;
};

}  // namespace TestArchive
