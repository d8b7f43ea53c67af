/*
 * Builds RAR 2.0 archive images in memory by appending little-endian header blocks and raw data to
 * one byte vector, in the order the test calls TBuilder's chained methods. Each block header is
 * laid out field by field. SealHeader then writes the low 16 bits of the CRC-32 of the bytes after
 * the checksum into the header's first two bytes, so every field must be in place before sealing,
 * and anything appended afterwards lies outside the checksum. The entry helpers fill a TEntry with
 * packed bytes, unpacked size and data CRC, which File copies into the entry's header.
 */
#include "ArchiveBuilder.h"

#include <fstream>
#include <iterator>

namespace TestArchive {

namespace {

// Writes the low 16 bits, low byte first; higher bits of value are dropped.
void Put16(Bytes& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(Bytes& out, uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// Fills in HeaderCrc (bytes 0..1) from the header bytes after it.
void SealHeader(Bytes& header, bool breakCrc) {
    // The checksum field holds only the low half of the CRC-32, and XOR with a nonzero constant
    // always makes it mismatch when breakCrc is set.
    uint32_t crc = Crc32(header.data() + 2, header.size() - 2) & 0xFFFF;
    if (breakCrc)
        crc ^= 0x5A5A;
    header[0] = static_cast<uint8_t>(crc);
    header[1] = static_cast<uint8_t>(crc >> 8);
}

}  // namespace

uint32_t Crc32(const uint8_t* data, size_t count) {
    uint32_t crc = 0xFFFFFFFF;
    for (size_t i = 0; i < count; i++) {
        crc ^= data[i];
        // Reflected CRC-32: the mask is all ones exactly when the low bit is set, so the
        // polynomial is XORed in without a branch.
        for (int bit = 0; bit < 8; bit++)
            crc = (crc >> 1) ^ (0xEDB88320 & (0u - (crc & 1)));
    }
    return ~crc;
}

Bytes ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A path that cannot be opened yields no bytes, so the result is an empty vector.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEntry Stored(const std::string& name, const std::string& contents) {
    TEntry entry;
    entry.Name = name;
    entry.Packed.assign(contents.begin(), contents.end());
    entry.UnpackedSize = static_cast<uint32_t>(contents.size());
    entry.DataCrc = Crc32(entry.Packed);
    return entry;
}

TEntry StoredPadded(const std::string& name, const Bytes& contents, size_t padding) {
    TEntry entry;
    entry.Name = name;
    entry.Packed = contents;
    // Padding follows the contents, but UnpackedSize and DataCrc cover the contents only, while
    // File's packed size counts the padding: 4 bytes with padding 2 give a packed size of 6 and an
    // UnpackedSize of 4.
    for (size_t i = 0; i < padding; i++)
        entry.Packed.push_back(static_cast<uint8_t>(0xA5 ^ i));
    entry.UnpackedSize = static_cast<uint32_t>(contents.size());
    entry.DataCrc = Crc32(contents);
    return entry;
}

TEntry StoredDeclaring(const std::string& name, const Bytes& contents, uint32_t declared) {
    TEntry entry = StoredPadded(name, contents, 0);
    entry.UnpackedSize = declared;
    return entry;
}

// The first byte is a parameter so a test can write a wrong marker; the remaining bytes are fixed.
Bytes TBuilder::Marker(char r) const {
    return Bytes{static_cast<uint8_t>(r), 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};
}

TBuilder& TBuilder::Start(uint16_t arcFlags, uint16_t extraBytes, bool breakCrc, char r) {
    Raw(Marker(r));
    Bytes header = {0, 0, 0x73};
    Put16(header, arcFlags);
    Put16(header, 13 + extraBytes);
    Put16(header, 0);
    Put32(header, 0);
    SealHeader(header, breakCrc);
    // The extra bytes are appended after sealing, so the size field counts them (extraBytes 3
    // gives 16) while the checksum covers only the 13 fixed bytes.
    header.resize(header.size() + extraBytes, 0xEE);
    return Raw(header);
}

TBuilder& TBuilder::StartWithHeaderSize(uint16_t headerSize) {
    Raw(Marker());
    Bytes header = {0, 0, 0x73};
    Put16(header, 0);
    Put16(header, headerSize);
    Put16(header, 0);
    Put32(header, 0);
    SealHeader(header, false);
    return Raw(header);
}

TBuilder& TBuilder::File(const TEntry& entry) {
    Bytes header = {0, 0, 0x74};
    Put16(header, entry.Flags);
    // The default size is the 32 fixed bytes plus the name and extra bytes, so a 5-character name
    // gives 37. A non-negative HeaderSizeField is written as given.
    Put16(header,
          entry.HeaderSizeField >= 0
              ? static_cast<uint32_t>(entry.HeaderSizeField)
              : static_cast<uint32_t>(32 + entry.Name.size() + entry.ExtraHeaderBytes.size()));
    Put32(header, entry.PackedSizeField >= 0 ? static_cast<uint32_t>(entry.PackedSizeField)
                                             : static_cast<uint32_t>(entry.Packed.size()));
    Put32(header, entry.UnpackedSize);
    header.push_back(2);  // host system
    Put32(header, entry.DataCrc);
    Put32(header, entry.DosTime);
    header.push_back(entry.NeededVersion);
    header.push_back(entry.PackMethod);
    Put16(header, static_cast<uint32_t>(entry.Name.size()));
    Put32(header, entry.Attributes);
    header.insert(header.end(), entry.Name.begin(), entry.Name.end());
    header.insert(header.end(), entry.ExtraHeaderBytes.begin(), entry.ExtraHeaderBytes.end());
    SealHeader(header, entry.BreakHeaderCrc);
    Raw(header);
    // The data area follows the header directly, with nothing between them.
    return Raw(entry.Packed);
}

TBuilder& TBuilder::Block(uint8_t type, uint16_t flags, const Bytes& body, const Bytes& data) {
    Bytes header = {0, 0, type};
    Put16(header, flags);
    // With flag 0x8000 the header carries a 4-byte data size after the size field, and the header
    // size counts it: an 8-byte body gives 19.
    size_t size = 7 + ((flags & 0x8000) ? 4 : 0) + body.size();
    Put16(header, static_cast<uint32_t>(size));
    if (flags & 0x8000)
        Put32(header, static_cast<uint32_t>(data.size()));
    header.insert(header.end(), body.begin(), body.end());
    SealHeader(header, false);
    Raw(header);
    return Raw(data);
}

TBuilder& TBuilder::Raw(const Bytes& bytes) {
    FBytes.insert(FBytes.end(), bytes.begin(), bytes.end());
    return *this;
}

}  // namespace TestArchive
