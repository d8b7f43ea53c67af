#include "SilentInstall.h"

#include <windows.h>

#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "ArchiveCheck.h"
#include "ArchiveReader.h"
#include "DecimalText.h"
#include "ExtractRun.h"
#include "ExtractionWorker.h"
#include "FolderPage.h"
#include "HostWindow.h"
#include "InstallSession.h"
#include "PathChecks.h"
#include "Paths.h"
#include "ProductTexts.h"
#include "ProgressPage.h"
#include "Registry_win32.h"
#include "SetupLog.h"
#include "ShortcutsWorker.h"
#include "Shortcuts_win32.h"
#include "Streams.h"
#include "TargetPolicy.h"

namespace {

// What an entry's failure code means, for the log.
const char* FailureText(TExtractResult result) {
    switch (result) {
        case ResultBadChecksum:
            return "its data does not match its checksum";
        case ResultCannotWrite:
            return "the file cannot be created or put in place";
        case ResultWriteFailed:
            return "writing it failed (is the disk full?)";
        default:
            return "extraction failed";
    }
}

// The extraction's host on the silent road: the installer's target policy with "No" for every
// same-or-newer file, and a log line for every entry.
class TSilentExtractHost final : public TExtractHost {
public:
    TSilentExtractHost(TSetupLog& log, TInstallSession& session)
        : FLog(log), FSession(session), FFolder(session.TargetFolder) {}

    void OnGetTargetPath(const std::string& entryName, std::string& target) override {
        TTargetRequest request = PayloadTargetRequest(entryName, FFolder);
        request.Probe = Probe;
        request.Ask = AnswerNo;
        request.Context = this;
        // Asked afresh for each entry, so that each kept file is named in the log.
        TOverwriteMode mode = TOverwriteMode::Ask;
        FKept = false;
        // From the payload's own headers: the log gives the size of an entry that fails before
        // its first byte, too.
        FSize = FSession.Payload.EntrySize(entryName);
        FProbed.clear();
        target = ChooseTarget(request, mode);
        // A kept file is the product's file all the same: the records and the shortcut name
        // the screen saver that stays in place.
        FTarget = FKept ? FProbed : target;
        if (IsScreenSaverEntry(entryName))
            FSession.SetScreenSaverPath(FTarget);
    }

    void OnEntryStarted(const std::string&, const TArcFileHeader&) override { FProduced = true; }

    void OnEntryFinished(const std::string& entryName, TExtractResult result) override {
        // A kept file, the user's, is not setup's to remove.
        if (result == ResultOk && FProduced && !FKept && !FTarget.empty())
            RecordWrittenFile(FSession, FTarget);
        FProduced = false;
        if (FKept) {
            ++FKeptCount;
            FLog.Line(
                {"File ", FTarget,
                 ": a same or newer file is there; overwrite? answered No, the file is kept"});
        } else if (result == ResultOk) {
            FLog.Line({"File ", FTarget, ": ", DecimalText(static_cast<uint32_t>(FSize)),
                       " bytes, installed"});
        } else {
            FFailed = true;
            FLog.Line({"File ", (FTarget.empty() ? entryName : FTarget), ": ",
                       DecimalText(static_cast<uint32_t>(FSize)),
                       " bytes, FAILED: ", FailureText(result), " (code ",
                       DecimalText(static_cast<uint32_t>(result)), ")"});
        }
        FKept = false;
    }

    void OnErrorMessage(const std::string& text) override { FLog.Line({"Payload: ", text}); }

    bool Failed() const { return FFailed; }
    int KeptCount() const { return FKeptCount; }

private:
    static TExistingFile Probe(void* context, const std::string& target) {
        static_cast<TSilentExtractHost*>(context)->FProbed = target;
        return ProbeTarget(nullptr, target);
    }
    static bool AnswerNo(void* context, const std::string&) {
        static_cast<TSilentExtractHost*>(context)->FKept = true;
        return false;
    }

    TSetupLog& FLog;
    TInstallSession& FSession;
    std::string FFolder;
    std::string FTarget;  // where the entry goes, or the file kept in its place
    std::string FProbed;  // the target the policy looked at last
    int64_t FSize = 0;
    bool FKept = false;
    bool FProduced = false;  // the current entry's bytes were produced (a folder has none)
    bool FFailed = false;
    int FKeptCount = 0;
};

// The hidden marker window, destroyed when the run ends.
class THiddenHost {
public:
    THiddenHost() : FMarker(CreateHiddenHostWindow(FWindow)) {}
    ~THiddenHost() {
        if (FWindow)
            DestroyWindow(FWindow);
    }
    THiddenHost(const THiddenHost&) = delete;
    THiddenHost& operator=(const THiddenHost&) = delete;
    THostMarker Marker() const { return FMarker; }

private:
    HWND FWindow = nullptr;
    THostMarker FMarker;
};

bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The files, from the folder's creation on. True when every file is in place or was kept.
bool InstallFiles(TSetupLog& log, TInstallSession& session) {
    std::string folder = session.TargetFolder;
    std::string existingPart;
    const std::vector<std::string> missing = MissingFolders(folder);
    if (!MakeFolderChain(folder, existingPart)) {
        log.Line({"FAILED: the folder ", session.TargetFolder, " cannot be created"});
        return false;
    }
    session.InstallFolder = folder;
    session.InstalledItems.Folders.insert(session.InstalledItems.Folders.end(), missing.begin(),
                                          missing.end());
    log.Line({"Install folder: ", session.InstallFolder});

    TSilentExtractHost host(log, session);
    TExtractResult result;
    {
        std::unique_ptr<TExtractRun> run(new (std::nothrow) TExtractRun(host));
        if (run)
            run->FileTime = InstallTimeStamp;
        result = run ? run->ExtractArchive(session.Payload.Stream()) : ResultNoMemory;
    }
    // A kept file fails its entry in the run's eyes; here it is the answer that loses nothing.
    const bool whole = !host.Failed() && (result == ResultOk ||
                                          (result == ResultCannotWrite && host.KeptCount() > 0));
    if (!whole)
        log.Line({"FAILED: error(s) encountered while creating files (code ",
                  DecimalText(static_cast<uint32_t>(result)), ")"});
    const std::string saver = session.ScreenSaverPathForLaunch();
    log.Line({"Screen saver: ",
              saver.empty() ? std::string_view("not installed") : std::string_view(saver)});
    return whole;
}

bool WriteRecords(TSetupLog& log, const TInstallSession& session) {
    const TInstallRecords records = InstallRecordsOf(session);
    const bool written = WriteInstallRecords(records);
    RecordInstalledItems(session);
    log.Line({written ? "Records written" : "FAILED: records not all written",
              ": HKEY_LOCAL_MACHINE\\", records.ProductKey, ", HKEY_LOCAL_MACHINE\\", AppPathsKey,
              "\\", NameOfPath(records.ProgramPath), ", HKEY_LOCAL_MACHINE\\",
              records.UninstallKey});
    return written;
}

bool MakeShortcut(TSetupLog& log, TInstallSession& session) {
    bool folderFailed;
    {
        // No window to report to: its messages go nowhere, and leaving this block waits for
        // its thread.
        TProcessShortsThread worker(nullptr, session.GroupFolder,
                                    session.ScreenSaverPathForLaunch(), session);
        folderFailed = worker.FolderFailed;
    }
    const std::string link = session.ShortcutFolder + "\\" + SettingsShortcutName;
    if (folderFailed || !Exists(link)) {
        log.Line({"FAILED: the shortcut cannot be created in ", session.GroupFolder});
        return false;
    }
    log.Line({"Shortcut: ", link});
    RecordInstalledItems(session);  // again, with the shortcut and its folders
    return true;
}

TSetupExit SilentInstall(const TSetupOptions& options, TSetupLog& log, int64_t expectedTotal) {
    if (options.Help || !options.Refused.empty()) {
        for (const std::string& refused : options.Refused)
            log.Line({"Refused: the switch ", refused, " is not known or lacks its value"});
        if (options.Help)
            log.Line({"Refused: /? lists the switches, which a silent setup does not show"});
        return SetupRefused;
    }

    const THiddenHost host;
    if (host.Marker() == THostMarker::AnotherRunning) {
        log.Line({"Refused: another Lunar Tapestry Setup is running"});
        return SetupAlreadyRunning;
    }
    if (host.Marker() == THostMarker::Failed) {
        log.Line({"FAILED: the setup's window cannot be created"});
        return SetupFailed;
    }

    TInstallSession session;
    session.Payload.Open();  // a program without one fails the check
    const TExtractResult payload = session.Payload.Check(expectedTotal);
    if (payload != ResultOk) {
        log.Line({"Refused: the installation package is damaged (code ",
                  DecimalText(static_cast<uint32_t>(payload)), ")"});
        return SetupRefused;
    }

    // Stored as the page stores it: backslashes only.
    session.TargetFolder = WithBackslashes(
        options.HasFolder ? options.Folder : GetProgramFilesFolder() + ProductFolderSuffix);
    const std::string folderRefusal = SilentFolderRefusal(session.TargetFolder, MaxInstallFolderLength);
    if (!folderRefusal.empty()) {
        log.Line({"Refused: the destination ", session.TargetFolder, " is ", folderRefusal});
        return SetupRefused;
    }
    log.Line({"Destination: ", session.TargetFolder});
    if (!IsFixedDiskPath(session.TargetFolder))
        log.Line({"The destination is not on a local fixed disk: accepted in silent mode"});

    session.CreateShortcuts = !options.NoShortcut;
    if (session.CreateShortcuts) {
        const std::string group = options.HasGroup ? options.Group : ProposedGroup;
        const std::string groupRefusal = SilentGroupRefusal(group);
        if (!groupRefusal.empty()) {
            log.Line({"Refused: the group ", group, " is ", groupRefusal});
            return SetupRefused;
        }
        session.ProgramsFolder = GetProgramsFolder();
        if (session.ProgramsFolder.empty()) {
            log.Line({"Refused: the Start menu's Programs folder is not known"});
            return SetupRefused;
        }
        session.GroupName = group;
        session.GroupFolder = session.ProgramsFolder + "\\" + group;
        log.Line({"Start-menu group: ", session.GroupFolder});
    } else {
        log.Line({"Start-menu group: none (/NOSHORTCUT)"});
    }

    if (FindPreviousInstall(ProductKey))
        log.Line({"Lunar Tapestry is already installed: continue? answered Yes (a reinstall)"});

    // As in the wizard, the records and the shortcut follow even a failed extraction.
    bool installed = InstallFiles(log, session);
    if (session.InstallFolder.empty())
        return SetupFailed;
    installed = WriteRecords(log, session) && installed;
    if (session.CreateShortcuts)
        installed = MakeShortcut(log, session) && installed;
    log.Line({"The Display control panel's screen-saver installer is not started in silent mode"});
    return installed ? SetupInstalled : SetupFailed;
}

const char* MeaningOf(TSetupExit code) {
    switch (code) {
        case SetupInstalled:
            return "installed";
        case SetupFailed:
            return "the installation failed";
        case SetupRefused:
            return "refused before anything changed";
        case SetupAlreadyRunning:
            return "another setup is running";
    }
    return "";
}

}  // namespace

TSetupExit RunWithSwitches(const TSetupOptions& options,
                           const std::string& arguments,
                           int64_t expectedUnpackedTotal) {
    if (!options.Silent) {
        const bool asked = options.Help && options.Refused.empty();
        MessageBoxA(nullptr, SetupUsageText, SetupCaption,
                    MB_OK | (asked ? MB_ICONINFORMATION : MB_ICONWARNING));
        return SetupRefused;
    }
    TSetupLog log;
    if (!options.LogFile.empty() && !log.Open(options.LogFile))
        return SetupRefused;  // the administrator asked for a log that cannot be written
    log.Line({"Lunar Tapestry Setup, silent installation"});
    log.Line({"Switches: ", arguments});
    const TSetupExit code = SilentInstall(options, log, expectedUnpackedTotal);
    log.Line({"Exit code ", DecimalText(static_cast<uint32_t>(code)), ": ", MeaningOf(code)});
    return code;
}
