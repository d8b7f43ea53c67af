#pragma once
// Reads the structure of a RAR 2.0 archive from a stream: the marker (at the start, or behind a
// self-extractor module), the main header, and the blocks after it. One reader per archive and
// run; it holds the archive-level state and the header of the block last found.

#include <cstdint>
#include <string>

#include "Checksum.h"
#include "ExtractResult.h"
#include "Rar20Definitions.h"

class TAbstractStream;
class TExtractHost;

constexpr int32_t WantFileHeadersAndSubBlocks = 0x8074;

struct TArcFileHeader {
    uint16_t HeaderCrc;
    uint8_t BlockType;
    uint16_t BlockFlags;
    uint16_t HeaderSize;
    uint32_t PackedSize;  // the format's sizes are unsigned: 4 GiB - 1 at most
    uint32_t UnpackedSize;
    uint32_t HostSystem;
    uint32_t DataCrc;
    uint32_t FileDosTime;
    uint8_t NeededVersion;
    uint8_t PackMethod;
    uint16_t NameLength;
    uint32_t FileAttributes;
};

struct TArcMainHeader {
    uint16_t HeaderCrc;
    uint8_t BlockType;
    uint16_t ArcFlags;
    uint16_t HeaderSize;
    uint16_t Reserved1;
    uint32_t Reserved2;
};

struct TBlockHeader {
    uint16_t HeaderCrc;
    uint8_t BlockType;
    uint16_t BlockFlags;
    uint16_t HeaderSize;
    uint32_t ExtraSize;
};

struct TOldMainHeader {
    uint8_t Mark[4];
    uint16_t HeaderSize;
    uint8_t ArcFlags;
};

class TArchiveReader {
public:
    // `archive` is open and stands at offset 0; `host` (may be null) receives the error texts.
    TArchiveReader(TAbstractStream& archive, TExtractHost* host);
    TArchiveReader(const TArchiveReader&) = delete;
    TArchiveReader& operator=(const TArchiveReader&) = delete;

    // True when an archive was recognised; the stream then stands right after the fixed main
    // header. False with Damage set when the main header cannot be accepted.
    bool ReadArchiveHeader();
    // ReadArchiveHeader, then passes over the rest of the main header: the stream stands at
    // the first block.
    bool Open();
    // Low byte of `wanted`: the block type (0 = any); bit 0x8000: stop at sub-blocks too.
    // 0 when the walk is over, else the bytes of the fixed header read (plus the name of a
    // file). A walk that ends anywhere but at the end of the archive's bytes leaves Damage set.
    int32_t FindNextBlock(int32_t wanted);
    // Moves the stream to the block after the one last found. False, with Damage set and
    // "Unexpected end of file" reported, when the archive ends before it.
    bool SeekToNextBlock();
    // The next file entry: passes over the block last found, sub-blocks and other blocks, then
    // leaves the stream at the entry's packed data. False when the walk is over.
    bool NextEntry();

    // Where the data of the block last found starts, and its size: 0 unless the block carries
    // the data flag.
    int32_t DataStart() const { return BlockStart + FileHeader.HeaderSize; }
    uint32_t DataSize() const;

    TAbstractStream& Stream() { return FArchive; }

    // The block last found, read with the file-header layout, and its name when it is a file.
    TArcFileHeader FileHeader{};
    std::string EntryName;
    TArcMainHeader MainHeader{};
    TBlockHeader CurrentBlock{};
    TOldMainHeader OldMainHeader{};

    int32_t ArchiveFormat = FormatNone;
    int32_t MainFixedSize = 0;
    bool SolidArchive = false;
    int32_t BlockStart = 0;
    int32_t NextBlockOffset = 0;
    uint32_t ComputedHeaderCrc = 0;
    int32_t SfxOffset = 0;
    // Why the walk ended early, or why the main header was refused; ResultOk when it ran to
    // the end of the archive's bytes.
    TExtractResult Damage = ResultOk;

private:
    int32_t ParseMainHeader();
    int32_t ParseOldMainHeader();
    int32_t ParseFileHeader();
    bool ScanForArchive();
    void ReportError(const char* text);

    TAbstractStream& FArchive;
    TExtractHost* FHost;
    bool FHaveBlock = false;  // a block was found and NextEntry has not passed over it yet
};
