#include "ArchiveReader.h"

#include <cstring>
#include <new>

#include "ExtractContext.h"

TArcFileHeader FileHeader;
std::string EntryName;
TArcMainHeader MainHeader;
TBlockHeader CurrentBlock;
TOldMainHeader OldMainHeader;

int32_t ArchiveFormat = FormatNone;
int32_t MainFixedSize = 0;
bool SolidArchive = false;
int32_t BlockStart = 0;
int32_t NextBlockOffset = 0;
uint32_t ComputedHeaderCrc = 0;
uint32_t CrcTable[256];
uint8_t* ScanBuffer = nullptr;
int32_t SfxOffset = 0;

namespace {

constexpr int32_t ScanBufferSize = 0x20000;
constexpr int32_t ScanReadSize = 0x1FFF0;
constexpr uint8_t MarkerTail[6] = {0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};  // "ar!" 1A 07 00
constexpr uint8_t OldMarkTail[3] = {0x45, 0x7E, 0x5E};                   // "E~^"
constexpr uint8_t SfxModuleMark[4] = {0x52, 0x53, 0x46, 0x58};           // "RSFX"
constexpr int32_t SfxModuleMarkOffset = 28;

uint16_t Get16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t Get32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool IsLetterR(uint8_t byte) {
    return byte == 0x52 || byte == 0x72;
}

// A header's checksum is the low 16 bits of the finished CRC-32.
uint16_t FinishedHeaderCrc(uint32_t crc) {
    return static_cast<uint16_t>((crc ^ 0xFFFF) & 0xFFFF);
}

int32_t ParseMainHeader() {
    uint8_t raw[MainHeaderFixedSize];
    int32_t got = ArchiveStream->Read(raw, MainHeaderFixedSize);
    if (got == MainHeaderFixedSize) {
        MainHeader.HeaderCrc = Get16(raw);
        MainHeader.BlockType = raw[2];
        MainHeader.ArcFlags = Get16(raw + 3);
        MainHeader.HeaderSize = Get16(raw + 5);
        MainHeader.Reserved1 = Get16(raw + 7);
        MainHeader.Reserved2 = Get32(raw + 9);
        ComputedHeaderCrc = UpdateCrc32(0xFFFFFFFF, raw + 2, MainHeaderFixedSize - 2);
    }
    return got;
}

int32_t ParseOldMainHeader() {
    uint8_t raw[OldMainHeaderFixedSize];
    int32_t got = ArchiveStream->Read(raw, OldMainHeaderFixedSize);
    if (got == OldMainHeaderFixedSize) {
        std::memcpy(OldMainHeader.Mark, raw, 4);
        OldMainHeader.HeaderSize = Get16(raw + 4);
        OldMainHeader.ArcFlags = raw[6];
    }
    return got;
}

// Every block is read with the file-header layout; fields past the bytes actually read keep
// zeros rather than the previous block's values.
int32_t ParseFileHeader() {
    uint8_t raw[FileHeaderFixedSize] = {};
    int32_t got = ArchiveStream->Read(raw, FileHeaderFixedSize);
    if (got <= 0)
        return 0;
    FileHeader.HeaderCrc = Get16(raw);
    FileHeader.BlockType = raw[2];
    FileHeader.BlockFlags = Get16(raw + 3);
    FileHeader.HeaderSize = Get16(raw + 5);
    FileHeader.PackedSize = static_cast<int32_t>(Get32(raw + 7));
    FileHeader.UnpackedSize = static_cast<int32_t>(Get32(raw + 11));
    FileHeader.HostSystem = raw[15];
    FileHeader.DataCrc = Get32(raw + 16);
    FileHeader.FileDosTime = Get32(raw + 20);
    FileHeader.NeededVersion = raw[24];
    FileHeader.PackMethod = raw[25];
    FileHeader.NameLength = Get16(raw + 26);
    FileHeader.FileAttributes = Get32(raw + 28);
    ComputedHeaderCrc = UpdateCrc32(0xFFFFFFFF, raw + 2, FileHeaderFixedSize - 2);
    return got;
}

class TScanBuffer {  // ScanBuffer is held only while the scan runs
public:
    TScanBuffer() { ScanBuffer = new (std::nothrow) uint8_t[ScanBufferSize]; }
    ~TScanBuffer() {
        delete[] ScanBuffer;
        ScanBuffer = nullptr;
    }
    TScanBuffer(const TScanBuffer&) = delete;
    TScanBuffer& operator=(const TScanBuffer&) = delete;
};

// Looks for the archive behind a self-extractor module, in the first 0x1FFF0 bytes after the
// seven already read. A candidate is tested only against bytes the read really filled.
bool ScanForArchive() {
    TScanBuffer holder;
    if (!ScanBuffer)
        return false;
    const int32_t scanStart = ArchiveStream->GetPosition();
    const int32_t count = ArchiveStream->Read(ScanBuffer, ScanReadSize);
    const uint8_t* bytes = ScanBuffer;
    for (int32_t i = 0; i < count; i++) {
        if (!IsLetterR(bytes[i]))
            continue;
        const int32_t sfxMarkAt = SfxModuleMarkOffset - scanStart;
        if (i + 3 < count && std::memcmp(bytes + i + 1, OldMarkTail, 3) == 0 && sfxMarkAt >= 0 &&
            sfxMarkAt + 3 < count && std::memcmp(bytes + sfxMarkAt, SfxModuleMark, 4) == 0) {
            ArchiveFormat = FormatOld;
            SfxOffset = scanStart + i;
            ArchiveStream->Seek(SfxOffset, 0);
            ParseOldMainHeader();
            return true;
        }
        if (i + 9 < count && std::memcmp(bytes + i + 1, MarkerTail, 6) == 0 &&
            bytes[i + 9] == BlockTypeMain) {
            ArchiveFormat = FormatRar20;
            SfxOffset = scanStart + i;
            ArchiveStream->Seek(SfxOffset, 0);
            uint8_t marker[MarkerSize];
            ArchiveStream->Read(marker, MarkerSize);
            ParseMainHeader();
            return true;
        }
    }
    return false;
}

}  // namespace

void BuildCrcTable() {
    for (uint32_t i = 0; i < 256; i++) {
        uint32_t crc = i;
        for (int bit = 0; bit < 8; bit++)
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320 : crc >> 1;
        CrcTable[i] = crc;
    }
}

uint32_t UpdateCrc32(uint32_t crc, const void* data, int32_t count) {
    const uint8_t* next = static_cast<const uint8_t*>(data);
    for (int32_t i = 0; i < count; i++)
        crc = CrcTable[(crc ^ next[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

uint16_t UpdateRotatingSum(uint16_t sum, const void* data, int32_t count) {
    const uint8_t* next = static_cast<const uint8_t*>(data);
    for (int32_t i = 0; i < count; i++) {
        sum = static_cast<uint16_t>(sum + next[i]);
        sum = static_cast<uint16_t>((sum << 1) | (sum >> 15));
    }
    return sum;
}

uint32_t UpdateChecksum(uint32_t value, const void* data, int32_t count, int32_t format) {
    if (format == FormatOld)
        return UpdateRotatingSum(static_cast<uint16_t>(value), data, count);
    return UpdateCrc32(value, data, count);
}

bool ReadArchiveHeader() {
    ArchiveFormat = FormatNone;
    SolidArchive = false;
    uint8_t start[MarkerSize];
    if (ArchiveStream->Read(start, MarkerSize) < MarkerSize)
        return false;

    if (start[0] == 0x52 && std::memcmp(start + 1, OldMarkTail, 3) == 0) {
        ArchiveFormat = FormatOld;
        ArchiveStream->Seek(0, 0);
        ParseOldMainHeader();
    } else if (IsLetterR(start[0]) && std::memcmp(start + 1, MarkerTail, 6) == 0) {
        ArchiveFormat = FormatRar20;
        if (ParseMainHeader() != MainHeaderFixedSize)
            return false;
    } else if (!ScanForArchive()) {
        return false;
    }

    if (ArchiveFormat == FormatOld) {
        MainFixedSize = OldMainHeaderFixedSize;
        MainHeader.ArcFlags = OldMainHeader.ArcFlags & 0x3F;
        MainHeader.HeaderSize = OldMainHeader.HeaderSize;
    } else {
        MainFixedSize = MainHeaderFixedSize;
        if (FinishedHeaderCrc(ComputedHeaderCrc) != MainHeader.HeaderCrc)
            ReportError("Broken header");
    }
    SolidArchive = (MainHeader.ArcFlags & ArchiveIsSolid) != 0;
    return true;
}

int32_t FindNextBlock(int32_t wanted) {
    const int32_t wantedType = wanted & 0xFF;
    const bool acceptSubBlocks = (wanted & 0x8000) != 0;

    if (ArchiveFormat == FormatOld)
        return 0;

    int32_t n;
    for (;;) {
        BlockStart = ArchiveStream->GetPosition();
        n = ParseFileHeader();
        if (n <= 0) {
            if (ArchiveStream->GetSize() < NextBlockOffset)
                ReportError("Unexpected end of file");
            return 0;
        }
        if (FileHeader.HeaderSize < 7)
            return 0;
        // 64-bit sums: a huge PackedSize must end the walk, never wrap around.
        int64_t next = static_cast<int64_t>(BlockStart) + FileHeader.HeaderSize;
        if (FileHeader.BlockFlags & BlockHasData)
            next += static_cast<uint32_t>(FileHeader.PackedSize);
        if (next <= BlockStart || next > INT32_MAX)
            return 0;
        NextBlockOffset = static_cast<int32_t>(next);

        if (wantedType == 0 || FileHeader.BlockType == wantedType ||
            (FileHeader.BlockType == BlockTypeSub && acceptSubBlocks))
            break;
        ArchiveStream->Seek(NextBlockOffset, 0);
    }

    CurrentBlock.HeaderCrc = FileHeader.HeaderCrc;
    CurrentBlock.BlockType = FileHeader.BlockType;
    CurrentBlock.BlockFlags = FileHeader.BlockFlags;
    CurrentBlock.HeaderSize = FileHeader.HeaderSize;
    CurrentBlock.ExtraSize = static_cast<uint32_t>(FileHeader.PackedSize);

    if (wantedType == BlockTypeFile && FileHeader.BlockType == BlockTypeFile) {
        std::string name(FileHeader.NameLength, '\0');
        int32_t got = ArchiveStream->Read(name.data(), FileHeader.NameLength);
        name.resize(got > 0 ? static_cast<size_t>(got) : 0);
        EntryName = name;
        uint32_t crc =
            UpdateCrc32(ComputedHeaderCrc, name.data(), static_cast<int32_t>(name.size()));
        if (name.size() != FileHeader.NameLength ||
            FinishedHeaderCrc(crc) != FileHeader.HeaderCrc) {
            ExtractResult = 10;
            return 0;
        }
        return n + FileHeader.NameLength;
    }
    return n;
}

void FreeDecoderBuffers() {
    delete[] WorkBuffer;
    WorkBuffer = nullptr;
    delete[] ScanBuffer;
    ScanBuffer = nullptr;
}
