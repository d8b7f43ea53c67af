#include "PayloadHost.h"

#include <windows.h>

#include <algorithm>

#include "Paths.h"
#include "PlatformFile.h"
#include "ProductIdentity.h"

namespace {

bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

namespace {

// The Windows folder, when its drive reports free space; empty otherwise.
std::string UsableWindowsFolder() {
    char buffer[MAX_PATH + 1];
    if (GetWindowsDirectoryA(buffer, sizeof(buffer)) == 0)
        return std::string();
    std::string folder(buffer);
    return DriveFreeSpace(folder) != 0 ? folder : std::string();
}

// What lies at `target`: a file that opens for reading, and how its last write compares with
// the time stamp. A file whose time cannot be read counts as older.
TExistingFile ProbeTarget(const std::string& target) {
    HANDLE file = CreateFileA(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return TExistingFile::None;
    FILETIME created, accessed, written;
    const bool known = GetFileTime(file, &created, &accessed, &written) != FALSE;
    CloseHandle(file);
    if (!known)
        return TExistingFile::Older;
    const uint64_t writeTime =
        (static_cast<uint64_t>(written.dwHighDateTime) << 32) | written.dwLowDateTime;
    const uint64_t stampTime = Platform::FileTimeOfLocalDosTime(InstallDosDate, InstallDosTime);
    return CompareWithStamp(writeTime, stampTime);
}

}  // namespace

int32_t PercentOf(int32_t value, int32_t total) {
    if (value > 10000) {
        value /= 100;
        total /= 100;
    }
    if (total == 0)
        return 0;
    if (value > total)
        return 100;
    return value * 100 / total;
}

TPayloadHost::TPayloadHost(TInstallEngine& engine,
                           TInstallState& state,
                           TInstallRoad road,
                           TInstallListener& listener)
    : FEngine(engine),
      FState(state),
      FRoad(road),
      FListener(listener),
      // The progress rule counts in 32 bits; the payload comes nowhere near 2 GiB.
      FTotal(static_cast<int32_t>(std::min<int64_t>(state.Payload.UnpackedTotal(), INT32_MAX))) {}

void TPayloadHost::OnGetTargetPath(const std::string& entryName, std::string& target) {
    TTargetRequest request;
    request.EntryName = entryName;
    request.Folder = FState.TargetFolder;
    if (IsScreenSaverEntry(entryName))
        request.WindowsFolder = UsableWindowsFolder();
    request.Probe = Probe;
    request.Ask = Ask;
    request.Context = this;
    FKept = false;
    FProbed.clear();
    FProduced = false;
    FPlaced = false;
    // The unattended road asks afresh for each entry, so that each kept file is named.
    TOverwriteMode unattended = TOverwriteMode::Ask;
    TOverwriteMode& mode = FRoad == TInstallRoad::Unattended ? unattended : FState.OverwriteMode;
    target = ChooseTarget(request, mode);
    if (target.empty() && mode == TOverwriteMode::SkipAll && !FProbed.empty())
        FKept = true;  // skipped by an answer given now or before
    FTarget = target;
    if (IsScreenSaverEntry(entryName)) {
        // On the unattended road a kept screen saver is the one the records and the shortcut
        // name.
        const bool keptStands = FRoad == TInstallRoad::Unattended && FKept;
        FState.SetScreenSaverPath(keptStands ? FProbed : target);
    }
}

void TPayloadHost::OnEntryStarted(const std::string&, const TArcFileHeader& header) {
    // The progress rule counts in 32 bits; no entry of the payload comes near 2 GiB.
    FEntrySize =
        header.UnpackedSize > INT32_MAX ? INT32_MAX : static_cast<int32_t>(header.UnpackedSize);
    FProduced = true;
}

void TPayloadHost::OnEntryFinished(const std::string& entryName, TExtractResult result) {
    if (result == ResultOk && FProduced && FPlaced) {
        TLoggedFile written;
        written.Path = FTarget;
        written.Facts = FPlacedFacts;
        FState.InstalledItems.Files.push_back(written);
    } else if (FKept) {
        // A file kept in place that is the payload's own entry, byte for byte, is the
        // product's all the same: the uninstaller removes it with the rest.
        TLoggedFile kept;
        kept.Path = FProbed;
        if (ReadFileFacts(kept.Path, kept.Facts) &&
            kept.Facts == FState.Payload.EntryFacts(entryName))
            FState.InstalledItems.Files.push_back(kept);
    }
    TEntryOutcome outcome;
    outcome.EntryName = entryName;
    outcome.Path = FKept ? FProbed : FTarget;
    outcome.Size = FState.Payload.EntrySize(entryName);
    outcome.Result = result;
    outcome.Kept = FKept;
    outcome.AtRestart = FAtRestart;
    FListener.OnEntryDone(outcome);
    FTarget.clear();
    FPlaced = false;
    FAtRestart = false;
    if (FEntrySize <= 0)
        return;
    FDoneBefore += FEntrySize;
    FEntrySize = 0;
    SendPercent(0);
}

void TPayloadHost::OnProgress(int64_t done, int64_t) {
    SendPercent(done > INT32_MAX ? INT32_MAX : static_cast<int32_t>(done));
}

bool TPayloadHost::StopRequested() {
    return FListener.StopRequested();
}

void TPayloadHost::OnErrorMessage(const std::string& text) {
    FListener.OnPayloadMessage(text);
}

bool TPayloadHost::AcceptTemporaryName(const std::string& path) {
    return FEngine.ClaimTemporaryName(path);
}

bool TPayloadHost::PutInPlace(const std::string& temporaryPath,
                              const std::string& target,
                              bool replaceExisting) {
    if (!replaceExisting && Exists(target))
        return false;
    const size_t waiting = FState.ReplacedAtRestart.size();
    FPlaced = FEngine.PlaceFile(temporaryPath, target, FPlacedFacts);
    FAtRestart = FState.ReplacedAtRestart.size() != waiting;
    return FPlaced;
}

TExistingFile TPayloadHost::Probe(void* context, const std::string& target) {
    static_cast<TPayloadHost*>(context)->FProbed = target;
    return ProbeTarget(target);
}

bool TPayloadHost::Ask(void* context, const std::string& entryName) {
    return static_cast<TPayloadHost*>(context)->FListener.AskOverwrite(entryName);
}

void TPayloadHost::SendPercent(int32_t doneInEntry) {
    FListener.OnPercent(PercentOf(FDoneBefore + doneInEntry, FTotal));
}
