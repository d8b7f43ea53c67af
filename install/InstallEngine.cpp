#include "InstallEngine.h"

#include <objbase.h>

#include <algorithm>
#include <memory>
#include <new>

#include "DecimalText.h"
#include "ExtractRun.h"
#include "FileFacts.h"
#include "FolderSecurity_win32.h"
#include "Paths.h"
#include "PayloadHost.h"
#include "PlatformFile.h"
#include "ProductIdentity.h"
#include "ScopedCom_win32.h"
#include "Shortcuts_win32.h"
#include "TestHooks.h"

namespace {

bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A name in the folder of `beside` that nothing uses: "~ltN" and the extension.
std::string UnusedNameBeside(const std::string& beside, const char* extension) {
    const std::string folder = FolderOfPath(beside);
    for (uint32_t attempt = 0; attempt < 1000; attempt++) {
        std::string candidate = folder + "~lt" + DecimalText(attempt) + extension;
        if (!Exists(candidate))
            return candidate;
    }
    return std::string();
}

}  // namespace

TInstallRecords InstallRecordsOf(const TInstallState& state) {
    TInstallRecords records;
    records.ProductKey = ProductKey;
    records.TargetFolder = state.TargetFolder;
    records.InstallFolder = state.InstallFolder;
    records.ProgramPath = state.ScreenSaverPath;
    records.UninstallKey = UninstallKey;
    records.DisplayName = UninstallDisplayName;
    records.UninstallerName = UninstallerName;
    records.Publisher = UninstallPublisher;
    records.DisplayVersion = UninstallDisplayVersion;
    // Every entry of the payload, the screen saver in the Windows folder included, in KB.
    records.EstimatedSizeKb = static_cast<uint32_t>((state.Payload.UnpackedTotal() + 1023) / 1024);
    records.QuietUninstallSwitch = QuietRemoveSwitch;
    return records;
}

TJournalRecovery RecoverUnfinishedInstall() {
    return FinishUnfinishedJournal(InstallJournalKey);
}

TInstallEngine::TInstallEngine(TInstallState& state, TInstallRoad road)
    : FState(state), FRoad(road), FJournal(InstallJournalKey) {
    FJournal.SetStepHook(StepHook, this);
#ifdef LT_TEST_HOOKS
    // LT_TEST_CRASH_AFTER=N ends the process abruptly right after the engine's Nth step (each
    // journal entry, each change, each stage of the commit), so that the tests can prove every
    // moment recoverable.
    FCrashAfter = TestHookNumber("LT_TEST_CRASH_AFTER", 100000);
#endif
}

TInstallEngine::~TInstallEngine() {
    // An install that was neither committed nor undone (a road that ended early) is undone:
    // nothing half-made outlives its engine.
    if (HasChanges())
        Rollback();
}

void TInstallEngine::StepHook(void* engine) {
    static_cast<TInstallEngine*>(engine)->Step();
}

void TInstallEngine::Step() {
    FSteps++;
    if (FCrashAfter != 0 && FSteps == FCrashAfter)
        TerminateProcess(GetCurrentProcess(), 99);  // as abrupt as a crash: nothing cleaned up
}

bool TInstallEngine::Note(const TJournalEntry& entry) {
    return FJournal.Record(entry);  // its step hook counts the step
}

bool TInstallEngine::CreateFolders(std::string& path, std::string* createdTop) {
    const std::vector<std::string> missing = MissingFolders(path);
    for (const std::string& folder : missing) {
        TJournalEntry entry;
        entry.Kind = TJournalKind::Folder;
        entry.Path = folder;
        if (!Note(entry))
            return false;
    }
    std::string existingPart;
    if (!MakeFolderChain(path, existingPart))
        return false;
    Step();
    FState.InstalledItems.Folders.insert(FState.InstalledItems.Folders.end(), missing.begin(),
                                         missing.end());
    if (createdTop && !missing.empty())
        *createdTop = missing.front();
    return true;
}

bool TInstallEngine::SnapshotKey(const std::string& keyName) {
    for (const std::string& done : FSnapshotKeys) {
        if (done == keyName)
            return true;
    }
    if (!FJournal.RecordKey(keyName))
        return false;
    FSnapshotKeys.push_back(keyName);
    return true;
}

bool TInstallEngine::ClaimTemporaryName(const std::string& path) {
    if (Exists(path))
        return false;
    TJournalEntry entry;
    entry.Kind = TJournalKind::Temporary;
    entry.Path = path;
    return Note(entry);
}

bool TInstallEngine::PlaceFile(const std::string& temporaryPath,
                               const std::string& target,
                               TFileFacts& facts) {
    if (!ReadFileFacts(temporaryPath, facts))
        return false;
    std::string aside;
    const DWORD attributes = GetFileAttributesA(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        // What a plain replace could not replace stays: a folder, a read-only file.
        if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY))
            return false;
        // The file it replaces is kept, under a name beside it, until the commit.
        aside = UnusedNameBeside(target, ".old");
        TJournalEntry moved;
        moved.Kind = TJournalKind::MovedAside;
        moved.Path = target;
        moved.Aside = aside;
        if (aside.empty() || !Note(moved))
            return false;
        if (!MoveFileExA(target.c_str(), aside.c_str(), 0)) {
            // In use (a running screen saver, a file another program holds open without
            // letting it be renamed): the new contents wait under their temporary name and
            // replace it at the next restart. Anything else: the entry fails, the file stays.
            const DWORD error = GetLastError();
            return (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
                    error == ERROR_ACCESS_DENIED) &&
                   WaitForRestart(temporaryPath, target);
        }
        Step();
    }
    TJournalEntry placed;
    placed.Kind = TJournalKind::File;
    placed.Path = target;
    placed.Facts = facts;
    if (!Note(placed)) {
        if (!aside.empty())
            MoveFileExA(aside.c_str(), target.c_str(), 0);
        return false;
    }
    if (!MoveFileExA(temporaryPath.c_str(), target.c_str(), 0)) {
        if (!aside.empty()) {
            // Said before it is done: a rollback then leaves the file that was there alone.
            TJournalEntry abandoned;
            abandoned.Kind = TJournalKind::Abandoned;
            abandoned.Path = target;
            Note(abandoned);
            MoveFileExA(aside.c_str(), target.c_str(), 0);
            Step();
        }
        return false;
    }
    Step();
    return true;
}

bool TInstallEngine::WaitForRestart(const std::string& temporaryPath, const std::string& target) {
    // The temporary's own T entry deletes it on a rollback; this one tells the commit to
    // schedule the rename (ChangeJournal_win32.cpp says why the commit, and not now).
    TJournalEntry waiting;
    waiting.Kind = TJournalKind::AtRestart;
    waiting.Path = target;
    waiting.Aside = temporaryPath;
    if (!Note(waiting))
        return false;
    FState.ReplacedAtRestart.push_back(target);
    return true;
}

bool TInstallEngine::CreateDestination() {
    std::string folder = FState.TargetFolder;
    std::string createdTop;
    if (!CreateFolders(folder, &createdTop))
        return false;
    FState.InstallFolder = folder;
    // Made outside Program Files, the folder would inherit an access list that lets any user
    // replace the programs an administrator runs from it. (A file system without access lists,
    // FAT or some shares, refuses the call: the install goes on as on such a disk it must.)
    if (!createdTop.empty() && NeedsOwnAccessList(createdTop, GetProgramFilesFolder())) {
        RestrictToAdministrators(createdTop);
        Step();
    }
    return true;
}

TExtractResult TInstallEngine::ExtractPayload(TInstallListener& listener) {
    TPayloadHost host(*this, FState, FRoad, listener);
    // The run and its 1 MB window live only while the payload is extracted.
    std::unique_ptr<TExtractRun> run(new (std::nothrow) TExtractRun(host));
    if (!run)
        return ResultNoMemory;
    run->FileTime = InstallTimeStamp;
    return run->ExtractArchive(FState.Payload.Stream());
}

bool TInstallEngine::WriteRecords() {
    const TInstallRecords records = InstallRecordsOf(FState);
    const std::string programName = NameOfPath(records.ProgramPath);
    if (!SnapshotKey(records.ProductKey) ||
        (!programName.empty() && !SnapshotKey(std::string(AppPathsKey) + "\\" + programName)) ||
        !SnapshotKey(records.UninstallKey))
        return false;
    const bool written = WriteInstallRecords(records);
    Step();
    return written;
}

bool TInstallEngine::PrepareGroup(const std::string& groupFolder) {
    std::string folder = groupFolder;
    if (!CreateFolders(folder, nullptr))
        return false;
    FState.ShortcutFolder = folder;
    const size_t programsLength = GetProgramsFolder().size() + 1;
    FState.ShortcutSubPath =
        folder.size() > programsLength ? folder.substr(programsLength, 260) : "";
    if (!SnapshotKey(ProductKey))
        return false;
    WriteShellFolder(ProductKey, FState.ShortcutSubPath);
    Step();
    return true;
}

bool TInstallEngine::WriteShortcut(const std::string& screenSaverPath) {
    const std::string linkPath = FState.ShortcutFolder + "\\" + SettingsShortcutName;
    // Written under a temporary name first, then put in place as every installed file is.
    std::string temporary;
    for (uint32_t attempt = 0; attempt < 1000 && temporary.empty(); attempt++) {
        const std::string candidate =
            FState.ShortcutFolder + "\\~lt" + DecimalText(attempt) + ".tmp";
        if (Exists(candidate))
            continue;
        if (!ClaimTemporaryName(candidate))
            return false;  // the journal cannot be written
        temporary = candidate;
    }
    if (temporary.empty())
        return false;
    bool saved;
    {
        const TComApartment com;
        saved = SUCCEEDED(
            CreateShellLink(ScreenSaverInstallerProgram, temporary, SettingsShortcutDescription,
                            ScreenSaverInstallerArguments + screenSaverPath, screenSaverPath));
    }
    if (saved)
        Step();
    TLoggedFile link;
    if (!saved || !PlaceFile(temporary, linkPath, link.Facts)) {
        DeleteFileA(temporary.c_str());
        return false;
    }
    link.Path = linkPath;
    FState.InstalledItems.Files.push_back(link);
    return true;
}

bool TInstallEngine::Commit() {
    if (FCommitted)
        return true;
    // The record of what this run wrote, with what an earlier installation recorded and this
    // one did not write again: the uninstaller removes what it names while it is unchanged.
    TInstallLog earlier;
    if (!ReadInstallLog(ProductKey, earlier))
        earlier = TInstallLog();
    if (!SnapshotKey(ProductKey))
        return false;
    if (!WriteInstallLog(ProductKey, MergeInstallLogs(FState.InstalledItems, earlier)))
        return false;
    Step();
    if (!FJournal.Commit())
        return false;
    FCommitted = true;
    FSnapshotKeys.clear();
    return true;
}

bool TInstallEngine::Rollback() {
    if (FCommitted)
        return true;
    FSnapshotKeys.clear();
    FState.InstalledItems = TInstallLog();
    FState.ReplacedAtRestart.clear();
    return FJournal.Rollback();
}
