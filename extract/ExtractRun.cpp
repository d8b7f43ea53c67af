#include "ExtractRun.h"

#include <new>

#include "DecimalText.h"
#include "PathNames.h"
#include "PlatformFile.h"

namespace {

constexpr uint8_t OldestVersion = 13;
constexpr uint8_t NewestVersion = 20;
constexpr uint8_t NewestUndecodableVersion = 15;  // LZ data of 1.3..1.5 is another format
constexpr uint32_t AttributeFolder = 0x10;
constexpr uint32_t AttributeVolumeLabel = 0x08;
constexpr int32_t TemporaryNameAttempts = 1000;

bool IsFolderOrVolumeLabel(const TArcFileHeader& header) {
    return (header.FileAttributes & (AttributeFolder | AttributeVolumeLabel)) != 0;
}

bool HasSupportedVersion(const TArcFileHeader& header) {
    if (header.NeededVersion < OldestVersion || header.NeededVersion > NewestVersion)
        return false;
    return header.PackMethod == MethodStored || header.NeededVersion > NewestUndecodableVersion;
}

bool IsStored(const TArcFileHeader& header) {
    return header.PackMethod == MethodStored;
}

}  // namespace

TExtractRun::TExtractRun(TExtractHost& host) : FHost(host) {}

TExtractRun::~TExtractRun() {
    RemoveTemporary();
}

// Between entries; inside one, the decoder asks between its buffers.
bool TExtractRun::Stopped() {
    if (!FHost.StopRequested())
        return false;
    Fail(ResultStopped);
    return true;
}

void TExtractRun::Fail(TExtractResult result) {
    if (result != ResultOk)
        ExtractResult = result;
}

TExtractResult TExtractRun::ExtractArchive(TAbstractStream& archive) {
    if (!archive.IsOpen()) {
        Fail(ResultCannotOpenArchive);
        return ExtractResult;
    }
    TArchiveReader reader(archive, &FHost);
    if (!reader.Open()) {
        Fail(reader.Damage != ResultOk ? reader.Damage : ResultNotAnArchive);
        return ExtractResult;
    }
    if (!FDecoder)
        FDecoder.reset(new (std::nothrow) TLzDecoder);
    if (!FDecoder || !FDecoder->AllocateWindow()) {
        Fail(ResultNoMemory);
        return ExtractResult;
    }
    FDecoder->Host = &FHost;
    FDecoder->ChecksumFormat = reader.ArchiveFormat;
    WalkEntries(reader);
    Fail(reader.Damage);
    return ExtractResult;
}

void TExtractRun::WalkEntries(TArchiveReader& reader) {
    while (!Stopped() && reader.NextEntry()) {
        const TArcFileHeader& header = reader.FileHeader;
        if (header.BlockFlags & FileContinuedFromPrevious) {
            // The rest of a file from another volume: nothing to ask about, yet its host hears
            // that data was left.
            if (reader.DataSize() > 0)
                FHost.OnEntrySkipped(reader.EntryName, "continued from a previous volume");
            continue;
        }
        // A name the file system cannot hold (one cut short at a NUL) would write another file.
        if (!Platform::IsStorableName(reader.EntryName)) {
            PassOverEntry(reader, HasSupportedVersion(header) && !IsFolderOrVolumeLabel(header));
            Fail(ResultBadName);
            FHost.OnEntryFinished(reader.EntryName, ResultBadName);
            continue;
        }
        std::string target;
        FHost.OnGetTargetPath(reader.EntryName, target);
        const TExtractResult result = HandleEntry(reader, target);
        Fail(result);
        FHost.OnEntryFinished(reader.EntryName, result);
        if (result == ResultStopped)
            return;
    }
}

TExtractResult TExtractRun::HandleEntry(TArchiveReader& reader, const std::string& target) {
    const TArcFileHeader& header = reader.FileHeader;
    const bool supported = HasSupportedVersion(header);
    // Folders and volume labels carry no file; any data of theirs (an archive from a system
    // whose mode bits look like these attributes) is passed over, never read as a header.
    if (IsFolderOrVolumeLabel(header)) {
        if (reader.DataSize() > 0)
            FHost.OnEntrySkipped(reader.EntryName, (header.FileAttributes & AttributeFolder)
                                                       ? "a folder with data"
                                                       : "a volume label with data");
        return supported ? ResultOk : ResultUnsupportedVersion;
    }
    if (!supported) {
        PassOverEntry(reader, false);
        return ResultUnsupportedVersion;
    }
    if (VerifyOnly)
        return VerifyEntry(reader);
    if (target.empty()) {
        PassOverEntry(reader, true);
        return ResultCannotWrite;
    }
    return WriteEntry(reader, target);
}

// Produces the current entry's bytes into `sink`, or nowhere when `discard` is set (an entry
// of a solid archive decoded only to keep the decoder's state in step, or an entry being
// verified, whose checksum is then kept). The reader's stream stands at the entry's data.
void TExtractRun::ProduceEntry(TArchiveReader& reader,
                               TAbstractStream* sink,
                               bool discard,
                               bool keepCrc) {
    const TArcFileHeader& header = reader.FileHeader;
    TLzDecoder& decoder = *FDecoder;
    FHost.OnEntryStarted(reader.EntryName, header);
    decoder.StartEntry(&reader.Stream(), sink, reader.DataSize(), header.UnpackedSize);
    decoder.DiscardOutput = discard;
    decoder.SkipOutputCrc = discard && !keepCrc;
    FHost.OnProgress(0, header.UnpackedSize);
    if (IsStored(header))
        decoder.CopyStored();
    else
        decoder.DecodeEntry((header.BlockFlags & FileSolid) != 0);
}

// The outcome of the entry just produced. A failed write is named as such: its short output
// would fail the checksum too, but the disk, not the archive, is to blame.
TExtractResult TExtractRun::OutcomeOf(const TArchiveReader& reader) const {
    const TArcFileHeader& header = reader.FileHeader;
    const TLzDecoder& decoder = *FDecoder;
    if (decoder.Stopped)
        return ResultStopped;
    if (decoder.WriteFailed)
        return ResultWriteFailed;
    // An entry is good only whole: data that ends early (a stored entry whose packed bytes are
    // fewer than its size, compressed data cut short) gives a short file, whatever its checksum
    // says. A stored entry may carry more packed bytes than its size: those are dropped.
    if (decoder.ProducedSize != static_cast<int64_t>(header.UnpackedSize))
        return ResultBadChecksum;
    const bool good = reader.ArchiveFormat == FormatOld ? decoder.OutputCrc == header.DataCrc
                                                        : decoder.OutputCrc == ~header.DataCrc;
    return good ? ResultOk : ResultBadChecksum;
}

TExtractResult TExtractRun::VerifyEntry(TArchiveReader& reader) {
    FHost.OnStatusMessage("testing " + reader.EntryName);
    ProduceEntry(reader, nullptr, true, true);
    return OutcomeOf(reader);
}

// A name beside the target that nothing uses yet, created exclusively: the entry is written
// there first and moved over the target only once its checksum matched, so a failed entry
// never costs an existing file. An existing name (a file, or a link planted there) is skipped,
// never truncated or followed.
bool TExtractRun::CreateTemporaryBeside(const std::string& target) {
    const std::string folder = FolderOfPath(target);
    for (int32_t attempt = 0; attempt < TemporaryNameAttempts; attempt++) {
        std::string candidate =
            folder + "~lt" + DecimalText(static_cast<uint32_t>(attempt)) + ".tmp";
        if (FHost.AcceptTemporaryName(candidate) && FOutputStream.CreateExclusive(candidate)) {
            FTemporaryPath = candidate;
            return true;
        }
    }
    return false;
}

void TExtractRun::RemoveTemporary() {
    if (FTemporaryPath.empty())
        return;
    FOutputStream.Close();
    Platform::RemoveFile(FTemporaryPath);
    FTemporaryPath.clear();
}

TExtractResult TExtractRun::WriteEntry(TArchiveReader& reader, const std::string& target) {
    if (!CreateTemporaryBeside(target)) {
        PassOverEntry(reader, true);
        return ResultCannotWrite;
    }
    FHost.OnStatusMessage("extracting " + target);
    ProduceEntry(reader, &FOutputStream, false, false);
    TExtractResult result = OutcomeOf(reader);
    if (FileTime)
        FOutputStream.StampTime(*FileTime);
    if (!FOutputStream.Close() && result == ResultOk)
        result = ResultWriteFailed;  // data the system held back could not be written
    if (result == ResultOk) {
        if (FHost.PutInPlace(FTemporaryPath, target, ReplaceExisting))
            FTemporaryPath.clear();
        else
            result = ResultCannotWrite;  // read-only, in use, a folder, or (kept) there now
    }
    RemoveTemporary();
    return result;
}

// Passes over an entry that is not written. In a solid archive the decoder must still see it,
// or every later entry would be decoded against the wrong window and tables.
void TExtractRun::PassOverEntry(TArchiveReader& reader, bool decodable) {
    if (reader.SolidArchive && decodable) {
        FHost.OnStatusMessage("skipped " + reader.EntryName);
        ProduceEntry(reader, nullptr, true, false);
    }
}
