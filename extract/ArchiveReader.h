#pragma once
// Reads the structure of a RAR 2.0 archive through ArchiveStream: the marker (at the start, or
// behind a self-extractor module), the main header, and the blocks after it. Also owns the two
// entry checksums: CRC-32, and the 16-bit rotating sum of old-format archives.

#include <cstdint>
#include <string>

constexpr uint8_t BlockTypeMain = 0x73;
constexpr uint8_t BlockTypeFile = 0x74;
constexpr uint8_t BlockTypeSub = 0x77;
constexpr uint16_t BlockHasData = 0x8000;  // a data area of ExtraSize/PackedSize follows
constexpr uint16_t FileContinuedFromPrevious = 0x0001;
constexpr uint16_t FileSolid = 0x0010;
constexpr uint16_t ArchiveIsSolid = 0x08;
constexpr int32_t WantFileHeadersAndSubBlocks = 0x8074;

constexpr int32_t FileHeaderFixedSize = 32;
constexpr int32_t MainHeaderFixedSize = 13;
constexpr int32_t OldMainHeaderFixedSize = 7;
constexpr int32_t MarkerSize = 7;

struct TArcFileHeader {
    uint16_t HeaderCrc;
    uint8_t BlockType;
    uint16_t BlockFlags;
    uint16_t HeaderSize;
    int32_t PackedSize;
    int32_t UnpackedSize;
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

enum : int32_t { FormatNone = 0, FormatOld = 1, FormatRar20 = 2 };

extern TArcFileHeader FileHeader;
extern std::string EntryName;
extern TArcMainHeader MainHeader;
extern TBlockHeader CurrentBlock;
extern TOldMainHeader OldMainHeader;

extern int32_t ArchiveFormat;
extern int32_t MainFixedSize;
extern bool SolidArchive;
extern int32_t BlockStart;
extern int32_t NextBlockOffset;
extern uint32_t ComputedHeaderCrc;
extern uint32_t CrcTable[256];
extern uint8_t* ScanBuffer;
extern int32_t SfxOffset;

void BuildCrcTable();
// Continues a CRC-32 without inverting at either end: start with 0xFFFFFFFF, compare ~result.
uint32_t UpdateCrc32(uint32_t crc, const void* data, int32_t count);
uint16_t UpdateRotatingSum(uint16_t sum, const void* data, int32_t count);
// The rotating sum for format 1 (old archives), CRC-32 otherwise.
uint32_t UpdateChecksum(uint32_t value, const void* data, int32_t count, int32_t format);

// ArchiveStream open at offset 0. True when an archive was recognised; the stream then stands
// right after the fixed main header.
bool ReadArchiveHeader();
// Low byte of `wanted`: the block type (0 = any); bit 0x8000: stop at sub-blocks too.
// 0 when the walk is over, else the bytes of the fixed header read (plus the name of a file).
int32_t FindNextBlock(int32_t wanted);
void FreeDecoderBuffers();
