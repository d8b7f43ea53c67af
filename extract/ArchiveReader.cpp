/*
 * Recognises an archive either from its first seven bytes or by scanning past a self-extractor
 * module, reads the main header, then walks the blocks one header at a time. Open leaves the
 * stream at the first block. FindNextBlock reads each block with the file-header layout, records
 * where the following block starts, and stops at the type asked for. SeekToNextBlock moves to that
 * recorded offset, and NextEntry joins the two to land on each file's packed data. Any early end
 * of the walk leaves its reason in Damage and may send a text to the host.
 */
#include "ArchiveReader.h"

#include <cstring>
#include <memory>
#include <new>

#include "ExtractHost.h"
#include "Streams.h"

namespace {

constexpr int32_t ScanReadSize = 0x1FFF0;
constexpr uint8_t MarkerTail[6] = {0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};  // "ar!" 1A 07 00
constexpr uint8_t OldMarkTail[3] = {0x45, 0x7E, 0x5E};                   // "E~^"
constexpr uint8_t SfxModuleMark[4] = {0x52, 0x53, 0x46, 0x58};           // "RSFX"
constexpr int32_t SfxModuleMarkOffset = 28;

// Every multi-byte header field is little-endian.
uint16_t Get16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t Get32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Either case is accepted here, while the old marker at offset 0 is matched only with 0x52.
bool IsLetterR(uint8_t byte) {
    return byte == 0x52 || byte == 0x72;
}

// A header's checksum is the low 16 bits of the finished CRC-32.
uint16_t FinishedHeaderCrc(uint32_t crc) {
    return static_cast<uint16_t>((crc ^ 0xFFFF) & 0xFFFF);
}

}  // namespace

TArchiveReader::TArchiveReader(TAbstractStream& archive, TExtractHost* host)
    : FArchive(archive), FHost(host) {}

// With a null host the texts are dropped; Damage still records the failure.
void TArchiveReader::ReportError(const char* text) {
    if (FHost)
        FHost->OnErrorMessage(text);
}

uint32_t TArchiveReader::DataSize() const {
    return (FileHeader.BlockFlags & BlockHasData) ? FileHeader.PackedSize : 0;
}

int32_t TArchiveReader::ParseMainHeader() {
    uint8_t raw[MainHeaderFixedSize];
    // A short read leaves MainHeader as it was; the caller compares the returned count with the
    // fixed size.
    int32_t got = FArchive.Read(raw, MainHeaderFixedSize);
    if (got == MainHeaderFixedSize) {
        MainHeader.HeaderCrc = Get16(raw);
        MainHeader.BlockType = raw[2];
        MainHeader.ArcFlags = Get16(raw + 3);
        MainHeader.HeaderSize = Get16(raw + 5);
        MainHeader.Reserved1 = Get16(raw + 7);
        MainHeader.Reserved2 = Get32(raw + 9);
        // The CRC covers the fixed part after the stored two-byte CRC. ComputedHeaderCrc keeps the
        // running register, which is finished only at the comparison.
        ComputedHeaderCrc = UpdateCrc32(0xFFFFFFFF, raw + 2, MainHeaderFixedSize - 2);
    }
    return got;
}

int32_t TArchiveReader::ParseOldMainHeader() {
    uint8_t raw[OldMainHeaderFixedSize];
    int32_t got = FArchive.Read(raw, OldMainHeaderFixedSize);
    // No checksum is computed for the old main header, so the CRC test below is made only for the
    // newer format.
    if (got == OldMainHeaderFixedSize) {
        std::memcpy(OldMainHeader.Mark, raw, 4);
        OldMainHeader.HeaderSize = Get16(raw + 4);
        OldMainHeader.ArcFlags = raw[6];
    }
    return got;
}

// Every block is read with the file-header layout; fields past the bytes actually read keep
// zeros rather than the previous block's values.
int32_t TArchiveReader::ParseFileHeader() {
    uint8_t raw[FileHeaderFixedSize] = {};
    int32_t got = FArchive.Read(raw, FileHeaderFixedSize);
    // Nothing read counts as the end of the stream, whatever negative value Read returned.
    if (got <= 0)
        return 0;
    FileHeader.HeaderCrc = Get16(raw);
    FileHeader.BlockType = raw[2];
    FileHeader.BlockFlags = Get16(raw + 3);
    FileHeader.HeaderSize = Get16(raw + 5);
    FileHeader.PackedSize = Get32(raw + 7);
    FileHeader.UnpackedSize = Get32(raw + 11);
    FileHeader.HostSystem = raw[15];
    FileHeader.DataCrc = Get32(raw + 16);
    FileHeader.FileDosTime = Get32(raw + 20);
    FileHeader.NeededVersion = raw[24];
    FileHeader.PackMethod = raw[25];
    FileHeader.NameLength = Get16(raw + 26);
    FileHeader.FileAttributes = Get32(raw + 28);
    // The running CRC spans the whole fixed layout even for shorter blocks. For a file,
    // FindNextBlock adds the name before finishing it.
    ComputedHeaderCrc = UpdateCrc32(0xFFFFFFFF, raw + 2, FileHeaderFixedSize - 2);
    return got;
}

// Looks for the archive behind a self-extractor module, in the first 0x1FFF0 bytes after the
// seven already read. A candidate is tested only against bytes the read really filled. The
// scan buffer is held only while the scan runs.
bool TArchiveReader::ScanForArchive() {
    // If the buffer cannot be allocated, no archive is found and nothing is thrown.
    std::unique_ptr<uint8_t[]> scanBuffer(new (std::nothrow) uint8_t[ScanReadSize]);
    if (!scanBuffer)
        return false;
    const int32_t scanStart = FArchive.GetPosition();
    const int32_t count = FArchive.Read(scanBuffer.get(), ScanReadSize);
    const uint8_t* bytes = scanBuffer.get();
    for (int32_t i = 0; i < count; i++) {
        if (!IsLetterR(bytes[i]))
            continue;
        // The module's mark lies at a fixed file offset, turned into a buffer index. With
        // scanStart 7 it is bytes[21], and the old format is accepted only when all four mark
        // bytes lie among the bytes read.
        const int32_t sfxMarkAt = SfxModuleMarkOffset - scanStart;
        if (i + 3 < count && std::memcmp(bytes + i + 1, OldMarkTail, 3) == 0 && sfxMarkAt >= 0 &&
            sfxMarkAt + 3 < count && std::memcmp(bytes + sfxMarkAt, SfxModuleMark, 4) == 0) {
            ArchiveFormat = FormatOld;
            SfxOffset = scanStart + i;
            // SfxOffset is the archive's offset within the file. The old main header is read from
            // its mark onward.
            FArchive.Seek(SfxOffset, 0);
            ParseOldMainHeader();
            return true;
        }
        // bytes[i + 9] is the main header's type byte: it follows the seven marker bytes and the
        // header's two-byte CRC.
        if (i + 9 < count && std::memcmp(bytes + i + 1, MarkerTail, 6) == 0 &&
            bytes[i + 9] == BlockTypeMain) {
            ArchiveFormat = FormatRar20;
            SfxOffset = scanStart + i;
            FArchive.Seek(SfxOffset, 0);
            uint8_t marker[MarkerSize];
            // The marker is read only to pass over it, so that ParseMainHeader starts at the
            // header's CRC.
            FArchive.Read(marker, MarkerSize);
            return ParseMainHeader() == MainHeaderFixedSize;
        }
    }
    return false;
}

bool TArchiveReader::ReadArchiveHeader() {
    // These are reset first so that a failed call keeps nothing from an earlier one.
    ArchiveFormat = FormatNone;
    SolidArchive = false;
    FHaveBlock = false;
    uint8_t start[MarkerSize];
    if (FArchive.Read(start, MarkerSize) < MarkerSize)
        return false;

    if (start[0] == 0x52 && std::memcmp(start + 1, OldMarkTail, 3) == 0) {
        ArchiveFormat = FormatOld;
        // The old main header begins with its own mark, so the stream goes back to offset 0.
        FArchive.Seek(0, 0);
        ParseOldMainHeader();
    } else if (IsLetterR(start[0]) && std::memcmp(start + 1, MarkerTail, 6) == 0) {
        ArchiveFormat = FormatRar20;
        // A short main header returns false with Damage still ResultOk.
        if (ParseMainHeader() != MainHeaderFixedSize)
            return false;
    } else if (!ScanForArchive()) {
        return false;
    }

    if (ArchiveFormat == FormatOld) {
        MainFixedSize = OldMainHeaderFixedSize;
        // Only the low six flag bits of the old header are carried into MainHeader.
        MainHeader.ArcFlags = OldMainHeader.ArcFlags & 0x3F;
        MainHeader.HeaderSize = OldMainHeader.HeaderSize;
    } else {
        MainFixedSize = MainHeaderFixedSize;
        // A main header shorter than its own fixed part would make the walk start inside it
        // (or before it): no block after it can be found reliably.
        if (MainHeader.HeaderSize < MainHeaderFixedSize) {
            Damage = ResultBadBlockHeader;
            return false;
        }
        // A CRC mismatch is only reported, and the walk goes on.
        if (FinishedHeaderCrc(ComputedHeaderCrc) != MainHeader.HeaderCrc)
            ReportError("Broken header");
    }
    SolidArchive = (MainHeader.ArcFlags & ArchiveIsSolid) != 0;
    return true;
}

bool TArchiveReader::Open() {
    if (!ReadArchiveHeader())
        return false;
    if (ArchiveFormat == FormatOld)
        return true;  // no block of it is read
    // Passes over the main header's variable part. A HeaderSize equal to the fixed size seeks by
    // 0, and the check above rules out a negative offset.
    return FArchive.Seek(MainHeader.HeaderSize - MainFixedSize, 1) == 0;
}

int32_t TArchiveReader::FindNextBlock(int32_t wanted) {
    const int32_t wantedType = wanted & 0xFF;
    const bool acceptSubBlocks = (wanted & 0x8000) != 0;
    // Cleared first, so that a walk that ends leaves no block for NextEntry to pass over.
    FHaveBlock = false;

    if (ArchiveFormat == FormatOld) {
        // Recognised, but its blocks are another format: nothing of it can be extracted.
        Damage = ResultUnsupportedVersion;
        return 0;
    }

    const int32_t archiveSize = FArchive.GetSize();
    int32_t n;
    for (;;) {
        BlockStart = FArchive.GetPosition();
        n = ParseFileHeader();
        if (n <= 0) {
            // A clean end needs the block to start at the archive's end, with no earlier block
            // claiming bytes beyond it. With size 1000, BlockStart 1000 and NextBlockOffset 1000
            // nothing is reported; with NextBlockOffset 1200 the archive was cut short.
            if (archiveSize < NextBlockOffset || BlockStart < archiveSize) {
                ReportError("Unexpected end of file");
                Damage = ResultUnexpectedEnd;
            }
            return 0;
        }
        // The archive ends inside this block's header.
        if (n < BlockPrefixSize ||
            static_cast<int64_t>(BlockStart) + FileHeader.HeaderSize > archiveSize) {
            ReportError("Unexpected end of file");
            Damage = ResultUnexpectedEnd;
            return 0;
        }
        // A size below the common prefix would put the next block inside this header, or before
        // it.
        if (FileHeader.HeaderSize < BlockPrefixSize) {
            Damage = ResultBadBlockHeader;
            return 0;
        }
        // 64-bit sums: a size past 2 GiB ends the walk, never wraps around.
        int64_t next = static_cast<int64_t>(BlockStart) + FileHeader.HeaderSize;
        // PackedSize counts toward the next block only when the data flag is set.
        if (FileHeader.BlockFlags & BlockHasData)
            next += FileHeader.PackedSize;
        // Offsets are kept as int32_t, so anything beyond INT32_MAX is refused, never truncated.
        if (next > INT32_MAX) {
            Damage = ResultBadBlockHeader;
            return 0;
        }
        NextBlockOffset = static_cast<int32_t>(next);

        if (wantedType == 0 || FileHeader.BlockType == wantedType ||
            (FileHeader.BlockType == BlockTypeSub && acceptSubBlocks))
            break;
        // Blocks of other types are passed over by their recorded end.
        if (!SeekToNextBlock())
            return 0;
    }

    CurrentBlock.HeaderCrc = FileHeader.HeaderCrc;
    CurrentBlock.BlockType = FileHeader.BlockType;
    CurrentBlock.BlockFlags = FileHeader.BlockFlags;
    CurrentBlock.HeaderSize = FileHeader.HeaderSize;
    // ExtraSize takes PackedSize whether or not the data flag is set.
    CurrentBlock.ExtraSize = FileHeader.PackedSize;
    FHaveBlock = true;

    // The name is read and checked only when the low byte of `wanted` is the file type itself.
    if (wantedType == BlockTypeFile && FileHeader.BlockType == BlockTypeFile) {
        std::string name(FileHeader.NameLength, '\0');
        int32_t got = FArchive.Read(name.data(), FileHeader.NameLength);
        // A short read shrinks the name, and the length test below then fails.
        name.resize(got > 0 ? static_cast<size_t>(got) : 0);
        EntryName = name;
        // A file header's CRC covers its fixed part and its name.
        uint32_t crc =
            UpdateCrc32(ComputedHeaderCrc, name.data(), static_cast<int32_t>(name.size()));
        if (name.size() != FileHeader.NameLength ||
            FinishedHeaderCrc(crc) != FileHeader.HeaderCrc) {
            Damage = ResultBrokenFileHeader;
            FHaveBlock = false;
            return 0;
        }
        return n + FileHeader.NameLength;
    }
    return n;
}

bool TArchiveReader::SeekToNextBlock() {
    FHaveBlock = false;
    // An offset beyond the archive's size fails even if Seek would accept it.
    if (NextBlockOffset > FArchive.GetSize() || FArchive.Seek(NextBlockOffset, 0) != 0) {
        ReportError("Unexpected end of file");
        Damage = ResultUnexpectedEnd;
        return false;
    }
    return true;
}

bool TArchiveReader::NextEntry() {
    for (;;) {
        // Right after Open nothing is passed over; later calls pass over the previous entry and
        // its packed data.
        if (FHaveBlock && !SeekToNextBlock())
            return false;
        if (FindNextBlock(WantFileHeadersAndSubBlocks) <= 0)
            return false;
        // A stop at a sub-block, or a failed seek to a file's data, loops. FHaveBlock is still
        // set, so the next round passes over that block.
        if (CurrentBlock.BlockType == BlockTypeFile && FArchive.Seek(DataStart(), 0) == 0)
            return true;
    }
}
