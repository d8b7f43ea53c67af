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
#include "SetupLog.h"
#include "Shortcuts_win32.h"
#include "VersionOrder.h"

namespace {

// The silent road's answers: "No" for every same-or-newer file (the answer that loses nothing);
// each entry goes to the log.
class TSilentListener final : public TInstallListener {
public:
    explicit TSilentListener(TEntryLog& entries) : FEntries(entries) {}

    bool AskOverwrite(const std::string&) override { return false; }
    void OnEntryDone(const TEntryOutcome& entry) override { FEntries.Entry(entry); }
    void OnPayloadMessage(const std::string& text) override {
        FEntries.Log().Line({"Payload: ", text});
    }

private:
    TEntryLog& FEntries;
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

// The files, from the folder's creation on. True when every file is in place (or waits for the
// restart) or was kept.
bool InstallFiles(TLogFile& log, TInstallState& state, TInstallEngine& engine, TEntryLog& entries) {
    if (!engine.CreateDestination()) {
        log.Line({"FAILED: the folder ", state.TargetFolder, " cannot be created"});
        return false;
    }
    log.Line({"Install folder: ", state.InstallFolder});

    TSilentListener listener(entries);
    const TExtractResult result = engine.ExtractPayload(listener);
    // A kept file fails its entry in the run's eyes; here it is the answer that loses nothing.
    const bool whole =
        !entries.Failed() &&
        (result == ResultOk || (result == ResultCannotWrite && entries.KeptCount() > 0));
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
    LogRecords(log, state, written);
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
// change made. The run's exit code.
TExitCode InstallAndCommit(TLogFile& log, TInstallState& state) {
    TInstallEngine engine(state, TInstallRoad::Unattended);
    TEntryLog entries(log);
    bool installed = InstallFiles(log, state, engine, entries) &&
                     WriteRecords(log, state, engine) &&
                     (!state.CreateShortcuts || MakeShortcut(log, state, engine));
    if (installed) {
        installed = engine.Commit();
        LogCommit(log, installed);
    }
    if (!installed) {
        LogRollback(log, engine.Rollback());
        return entries.DiskFull() ? ExitDiskFull : ExitFailed;
    }
    LogRestartReplacements(log, state);
    return state.ReplacedAtRestart.empty() ? ExitDone : ExitDoneAtRestart;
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

// A newer version installed is left as it is: nothing is written, not even the journal.
bool NewerVersionInstalled(TLogFile& log) {
    const std::string installed = ReadInstalledVersion(UninstallKey);
    log.Line({"Installed version: ",
              installed.empty() ? std::string_view("none or unknown") : std::string_view(installed),
              "; this setup installs ", UninstallDisplayVersion});
    if (CompareInstalledVersion(installed, UninstallDisplayVersion) != TVersionOrder::Newer)
        return false;
    log.Line({"Refused: a newer version of Lunar Tapestry is installed; nothing is changed"});
    return true;
}

TExitCode SilentInstall(const TSetupOptions& options, TLogFile& log, int64_t expectedTotal) {
    if (options.Help || !options.Refused.empty()) {
        for (const std::string& refused : options.Refused)
            log.Line({"Refused: the switch ", refused, " is not known or lacks its value"});
        if (options.Help)
            log.Line({"Refused: /? lists the switches, which a silent setup does not show"});
        return ExitInvalidCommandLine;
    }

    const THiddenHost host;
    if (host.Marker() == THostMarker::AnotherRunning) {
        log.Line({"Refused: another Lunar Tapestry Setup is running"});
        return ExitAnotherRunning;
    }
    if (host.Marker() == THostMarker::Failed) {
        log.Line({"FAILED: the setup's window cannot be created"});
        return ExitFailed;
    }

    if (NewerVersionInstalled(log))
        return ExitNewerInstalled;
    if (!RecoverEarlierInstall(log))
        return ExitFailed;

    TInstallState session;
    session.Payload.Open();  // a program without one fails the check
    const TExtractResult payload = session.Payload.Check(expectedTotal);
    if (payload != ResultOk) {
        log.Line({"Refused: the installation package is damaged (code ",
                  DecimalText(static_cast<uint32_t>(payload)), ")"});
        return ExitPackageDamaged;
    }

    // Stored as the page stores it: backslashes only.
    session.TargetFolder = WithBackslashes(
        options.HasFolder ? options.Folder : GetProgramFilesFolder() + ProductFolderSuffix);
    const std::string folderRefusal =
        SilentFolderRefusal(session.TargetFolder, MaxInstallFolderLength);
    if (!folderRefusal.empty()) {
        log.Line({"Refused: the destination ", session.TargetFolder, " is ", folderRefusal});
        return ExitInvalidCommandLine;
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
            return ExitInvalidCommandLine;
        }
        session.ProgramsFolder = GetProgramsFolder();
        if (session.ProgramsFolder.empty()) {
            log.Line({"FAILED: the Start menu's Programs folder is not known"});
            return ExitFailed;
        }
        session.GroupName = group;
        session.GroupFolder = session.ProgramsFolder + "\\" + group;
        log.Line({"Start-menu group: ", session.GroupFolder});
    } else {
        log.Line({"Start-menu group: none (/NOSHORTCUT)"});
    }

    if (FindPreviousInstall(ProductKey))
        log.Line({"Lunar Tapestry is already installed: continue? answered Yes (a reinstall)"});

    const TExitCode code = InstallAndCommit(log, session);
    log.Line({"The Display control panel's screen-saver installer is not started in silent mode"});
    return code;
}

const char* MeaningOf(TExitCode code) {
    switch (code) {
        case ExitDone:
            return "installed";
        case ExitDoneAtRestart:
            return "installed; a file in use is replaced when the computer restarts";
        case ExitFailed:
            return "the installation failed and was undone";
        case ExitDiskFull:
            return "not enough disk space; the installation was undone";
        case ExitAnotherRunning:
            return "another setup is running";
        case ExitPackageDamaged:
            return "the installation package is damaged";
        case ExitNewerInstalled:
            return "a newer version is installed; nothing changed";
        case ExitInvalidCommandLine:
            return "invalid command line; nothing changed";
        default:
            return "";
    }
}

}  // namespace

TExitCode RunWithSwitches(const TSetupOptions& options,
                          const std::string& arguments,
                          int64_t expectedUnpackedTotal) {
    if (!options.Silent) {
        const bool asked = options.Help && options.Refused.empty();
        MessageBoxA(nullptr, SetupUsageText, SetupCaption,
                    MB_OK | (asked ? MB_ICONINFORMATION : MB_ICONWARNING));
        return asked ? ExitDone : ExitInvalidCommandLine;
    }
    const TInstanceMutex oneSetup(SetupMutexName);
    // A file there that is not a log of setup's (or a link) is left as it is; the log of a
    // setup that runs now is held open by it, so that a second one cannot open it. The /LOG=
    // file is opened whatever the switches, so that it says why they were refused; the default
    // log only by the setup that holds the instance mutex, with switches it accepts, so that a
    // refused or second setup never turns the running one's log into the old one.
    TLogFile log;
    TLogOpening opening = TLogOpening::Opened;
    if (!options.LogFile.empty())
        opening = OpenSetupLog(log, options.LogFile);
    else if (oneSetup.Acquired() && !options.Help && options.Refused.empty())
        OpenSetupLog(log, std::string());
    log.Line({"Silent installation"});
    log.Line({"Switches: ", arguments});
    TExitCode code;
    if (!oneSetup.Acquired()) {
        log.Line({"Refused: another Lunar Tapestry Setup is running"});
        code = ExitAnotherRunning;
    } else if (opening != TLogOpening::Opened) {
        return ExitInvalidCommandLine;  // the administrator asked for a log that cannot be written
    } else {
        code = SilentInstall(options, log, expectedUnpackedTotal);
    }
    log.Line({"Exit code ", DecimalText(static_cast<uint32_t>(code)), ": ", MeaningOf(code)});
    return code;
}
