#include "SilentInstall.h"

#include <windows.h>

#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "DecimalText.h"
#include "Destination.h"
#include "HostWindow.h"
#include "InstallEngine.h"
#include "InstallState.h"
#include "InstanceMutex_win32.h"
#include "LogFile_win32.h"
#include "PathChecks.h"
#include "Paths.h"
#include "ProductTexts.h"
#include "Registry_win32.h"
#include "Shortcuts_win32.h"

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

// The silent road's answers and log: "No" for every same-or-newer file (the answer that loses
// nothing), and a log line for every entry.
class TSilentListener final : public TInstallListener {
public:
    explicit TSilentListener(TLogFile& log) : FLog(log) {}

    bool AskOverwrite(const std::string&) override { return false; }

    void OnEntryDone(const TEntryOutcome& entry) override {
        if (entry.Kept) {
            ++FKeptCount;
            FLog.Line(
                {"File ", entry.Path,
                 ": a same or newer file is there; overwrite? answered No, the file is kept"});
        } else if (entry.Result == ResultOk) {
            FLog.Line({"File ", entry.Path, ": ", DecimalText(static_cast<uint32_t>(entry.Size)),
                       " bytes, installed"});
        } else {
            FFailed = true;
            FLog.Line({"File ", (entry.Path.empty() ? entry.EntryName : entry.Path), ": ",
                       DecimalText(static_cast<uint32_t>(entry.Size)),
                       " bytes, FAILED: ", FailureText(entry.Result), " (code ",
                       DecimalText(static_cast<uint32_t>(entry.Result)), ")"});
        }
    }

    void OnPayloadMessage(const std::string& text) override { FLog.Line({"Payload: ", text}); }

    bool Failed() const { return FFailed; }
    int KeptCount() const { return FKeptCount; }

private:
    TLogFile& FLog;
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

// The files, from the folder's creation on. True when every file is in place or was kept.
bool InstallFiles(TLogFile& log, TInstallState& state, TInstallEngine& engine) {
    if (!engine.CreateDestination()) {
        log.Line({"FAILED: the folder ", state.TargetFolder, " cannot be created"});
        return false;
    }
    log.Line({"Install folder: ", state.InstallFolder});

    TSilentListener listener(log);
    const TExtractResult result = engine.ExtractPayload(listener);
    // A kept file fails its entry in the run's eyes; here it is the answer that loses nothing.
    const bool whole =
        !listener.Failed() &&
        (result == ResultOk || (result == ResultCannotWrite && listener.KeptCount() > 0));
    if (!whole)
        log.Line({"FAILED: error(s) encountered while creating files (code ",
                  DecimalText(static_cast<uint32_t>(result)), ")"});
    const std::string saver = state.ScreenSaverPathForLaunch();
    log.Line({"Screen saver: ",
              saver.empty() ? std::string_view("not installed") : std::string_view(saver)});
    return whole;
}

bool WriteRecords(TLogFile& log, const TInstallState& state, TInstallEngine& engine) {
    const bool written = engine.WriteRecords();
    log.Line({written ? "Records written" : "FAILED: records not all written",
              ": HKEY_LOCAL_MACHINE\\", ProductKey, ", HKEY_LOCAL_MACHINE\\", AppPathsKey, "\\",
              NameOfPath(state.ScreenSaverPath), ", HKEY_LOCAL_MACHINE\\", UninstallKey});
    return written;
}

bool MakeShortcut(TLogFile& log, TInstallState& state, TInstallEngine& engine) {
    if (!engine.PrepareGroup(state.GroupFolder) ||
        !engine.WriteShortcut(state.ScreenSaverPathForLaunch())) {
        log.Line({"FAILED: the shortcut cannot be created in ", state.GroupFolder});
        return false;
    }
    log.Line({"Shortcut: ", state.ShortcutFolder, "\\", SettingsShortcutName});
    return true;
}

// The steps in order, up to the first that fails; then the commit, or the rollback of every
// change made.
bool InstallAndCommit(TLogFile& log, TInstallState& state) {
    TInstallEngine engine(state, TInstallRoad::Unattended);
    bool installed = InstallFiles(log, state, engine) && WriteRecords(log, state, engine) &&
                     (!state.CreateShortcuts || MakeShortcut(log, state, engine));
    if (installed) {
        installed = engine.Commit();
        log.Line({installed ? "Committed: the installation is complete"
                            : "FAILED: the record of the installation cannot be written"});
    }
    if (!installed) {
        log.Line({engine.Rollback()
                      ? "Rolled back: every change of this installation has been undone"
                      : "Rolled back in part: what could not be undone yet (a file in use) is "
                        "undone when setup is next started"});
    }
    return installed;
}

// An install that an earlier run left unfinished is undone first. False when it could not be
// undone completely: nothing is installed over it then.
bool RecoverEarlierInstall(TLogFile& log) {
    switch (RecoverUnfinishedInstall()) {
        case TJournalRecovery::RolledBack:
            log.Line({UnfinishedInstallUndone});
            return true;
        case TJournalRecovery::Incomplete:
            log.Line({"FAILED: ", UnfinishedInstallKept});
            return false;
        default:
            return true;
    }
}

TSetupExit SilentInstall(const TSetupOptions& options, TLogFile& log, int64_t expectedTotal) {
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

    if (!RecoverEarlierInstall(log))
        return SetupFailed;

    TInstallState session;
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
    const std::string folderRefusal =
        SilentFolderRefusal(session.TargetFolder, MaxInstallFolderLength);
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

    const bool installed = InstallAndCommit(log, session);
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
    const TInstanceMutex oneSetup(SetupMutexName);
    // A file there that is not a log of setup's (or a link) is left as it is; the log of a
    // setup that runs now is held open by it, so that a second one cannot open it.
    TLogFile log;
    const TLogOpening opening =
        options.LogFile.empty() ? TLogOpening::Opened : log.Open(options.LogFile, SilentLogHeader);
    log.Line({"Switches: ", arguments});
    TSetupExit code;
    if (!oneSetup.Acquired()) {
        log.Line({"Refused: another Lunar Tapestry Setup is running"});
        code = SetupAlreadyRunning;
    } else if (opening != TLogOpening::Opened) {
        return SetupRefused;  // the administrator asked for a log that cannot be written
    } else {
        code = SilentInstall(options, log, expectedUnpackedTotal);
    }
    log.Line({"Exit code ", DecimalText(static_cast<uint32_t>(code)), ": ", MeaningOf(code)});
    return code;
}
