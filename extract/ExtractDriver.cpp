#include "ExtractDriver.h"

#include <new>

#include "ArchiveReader.h"
#include "ExtractContext.h"
#include "LzDecoder.h"
#include "Paths.h"

namespace {

constexpr uint8_t MethodStored = 0x30;
constexpr uint8_t OldestVersion = 13;
constexpr uint8_t NewestVersion = 20;
constexpr uint8_t NewestUndecodableVersion = 15;  // LZ data of 1.3..1.5 is another format
constexpr uint32_t AttributeFolder = 0x10;
constexpr uint32_t AttributeVolumeLabel = 0x08;

bool IsFolderOrVolumeLabel() {
    return (FileHeader.FileAttributes & (AttributeFolder | AttributeVolumeLabel)) != 0;
}

bool HasSupportedVersion() {
    if (FileHeader.NeededVersion < OldestVersion || FileHeader.NeededVersion > NewestVersion)
        return false;
    return FileHeader.PackMethod == MethodStored ||
           FileHeader.NeededVersion > NewestUndecodableVersion;
}

// A name beside the target that nothing uses yet: the entry is written there first and moved
// over the target only once its checksum matched, so a failed entry never costs an existing file.
std::string TemporaryPathBeside(const std::string& target) {
    const std::string folder = FolderOfPath(target);
    for (int attempt = 0; attempt < 1000; attempt++) {
        std::string candidate = folder + "~lt" + std::to_string(attempt) + ".tmp";
        Platform::FileHandle probe = Platform::OpenExistingFile(candidate);
        if (probe == Platform::NoFile)
            return candidate;
        Platform::CloseFile(probe);
    }
    return std::string();
}

// Produces the current entry's bytes into OutputStream, or nowhere when `discard` is set (an
// entry of a solid archive decoded only to keep the decoder's state in step, or an entry being
// verified, whose checksum is then kept). Leaves ArchiveStream at the next block, whatever the
// decoder consumed.
void ProduceEntry(bool discard, bool keepChecksum = false) {
    OutputCrc = ArchiveFormat == FormatOld ? 0 : 0xFFFFFFFF;
    PackedLeft = FileHeader.PackedSize;
    UnpackedLeft = FileHeader.UnpackedSize;
    ReportProgress(UnpackedLeft);
    PackedSource = ArchiveStream;
    UnpackedSink = OutputStream;
    DiscardOutput = discard;
    SkipOutputCrc = discard && !keepChecksum;
    if (FileHeader.PackMethod == MethodStored)
        CopyStored();
    else
        DecodeEntry(WorkBuffer, (FileHeader.BlockFlags & FileSolid) != 0);
    DiscardOutput = false;
    SkipOutputCrc = false;
    ArchiveStream->Seek(NextBlockOffset, 0);
}

bool ChecksumMatches() {
    if (ArchiveFormat == FormatOld)
        return OutputCrc == FileHeader.DataCrc;
    return OutputCrc == ~FileHeader.DataCrc;
}

void VerifyEntry() {
    ReportStatus("testing " + EntryName);
    ProduceEntry(true, true);
    if (!ChecksumMatches())
        ExtractResult = 3;
}

// Writes the current entry to `target`; the stream stands at its packed data.
void WriteEntry(const std::string& target) {
    const std::string temporary = TemporaryPathBeside(target);
    if (temporary.empty() || !OutputStream->CreateNew(temporary)) {
        ExtractResult = 11;
        if (SolidArchive)
            ProduceEntry(true);
        return;
    }
    ReportStatus("extracting " + target);
    ProduceEntry(false);
    const bool good = ChecksumMatches();
    OutputStream->StampFixedTime();
    OutputStream->Close();
    if (!good) {
        ExtractResult = 3;
        OutputStream->Delete();
    } else if (!Platform::MoveFileOver(temporary, target)) {
        ExtractResult = 11;  // the target is read-only, in use, or a folder
        Platform::RemoveFile(temporary);
    }
}

// Passes over an entry that is not written. In a solid archive the decoder must still see it,
// or every later entry would be decoded against the wrong window and tables.
void PassOverEntry(bool decodable) {
    if (SolidArchive && decodable) {
        ReportStatus("skipped " + EntryName);
        ProduceEntry(true);
    } else {
        ArchiveStream->Seek(NextBlockOffset, 0);
    }
}

void WalkEntries() {
    while (FindNextBlock(WantFileHeadersAndSubBlocks) > 0) {
        if (CurrentBlock.BlockType == BlockTypeSub) {
            ArchiveStream->Seek(NextBlockOffset, 0);
            continue;
        }
        ArchiveStream->Seek(NextBlockOffset - FileHeader.PackedSize, 0);
        if (FileHeader.BlockFlags & FileContinuedFromPrevious) {
            ArchiveStream->Seek(NextBlockOffset, 0);
            continue;
        }
        std::string target;
        GetTargetPath(EntryName, target);
        const bool supported = HasSupportedVersion();
        if (!supported)
            ExtractResult = 1;
        // Folders and volume labels carry no file; any data of theirs (an archive from a system
        // whose mode bits look like these attributes) is passed over, never read as a header.
        if (IsFolderOrVolumeLabel()) {
            ArchiveStream->Seek(NextBlockOffset, 0);
            continue;
        }
        if (!supported) {
            PassOverEntry(false);
        } else if (VerifyOnly) {
            VerifyEntry();
        } else if (target.empty()) {
            ExtractResult = 11;
            PassOverEntry(true);
        } else {
            WriteEntry(target);
        }
    }
}

}  // namespace

bool VerifyOnly = false;

void GetTargetPath(const std::string& entryName, std::string& target) {
    if (OnGetTargetPath)
        OnGetTargetPath(entryName, target);
    else
        target = PathBesideExe(entryName);
}

void ExtractArchive() {
    delete[] WorkBuffer;
    WorkBuffer = nullptr;
    if (!ArchiveStream->Open("#101")) {
        ExtractResult = 2;
        return;
    }
    if (!ReadArchiveHeader()) {
        ExtractResult = 9;
        ArchiveStream->Close();
        return;
    }
    WorkBuffer = new (std::nothrow) uint8_t[WorkBufferSize];
    if (!WorkBuffer) {
        ExtractResult = 8;
        return;
    }
    ArchiveStream->Seek(MainHeader.HeaderSize - MainFixedSize, 1);
    WalkEntries();
    delete[] WorkBuffer;
    WorkBuffer = nullptr;
    ArchiveStream->Close();
}
