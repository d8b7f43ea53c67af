// Entry of the setup program. Without any argument it runs the wizard, and its exit code is 0
// on every road: a refused second instance, a damaged payload, No to the previous-install
// warning, a cancelled wizard and a finished install alike. With switches (/S and the others of
// SetupCommandLine.h) it runs as they ask, with the exit codes of ExitCodes.h. Both roads write
// the log of SetupLog.h.

#include <windows.h>

#include "HostWindow.h"
#include "InstallEngine.h"
#include "InstallSession.h"
#include "InstanceMutex_win32.h"
#include "PayloadInfo.h"
#include "ProductTexts.h"
#include "Registry_win32.h"
#include "RunWizard.h"
#include "SetupLog.h"
#include "SetupCommandLine.h"
#include "SilentInstall.h"
#include "SystemLibraries_win32.h"

namespace {

bool ConfirmInstallOverPrevious(HWND hostWindow, TLogFile& log) {
    log.Line({"Installed version: ", ReadInstalledVersion(UninstallKey), "; this setup installs ",
              UninstallDisplayVersion});
    const bool yes = MessageBoxA(hostWindow, PreviousInstallWarning, PreviousInstallCaption,
                                 MB_YESNO | MB_ICONQUESTION) != IDNO;
    log.Line({"Lunar Tapestry is already installed: continue? answered ", yes ? "Yes" : "No"});
    return yes;
}

// Before the first page: a payload damaged on its way here (a broken download, a bad disk)
// would otherwise fail halfway through the install, after files and records were written.
bool PayloadIsWhole(HWND hostWindow, TPayload& payload, TLogFile& log) {
    if (payload.Check(TotalUnpackedSize) == ResultOk)
        return true;
    log.Line({"Refused: the installation package is damaged"});
    MessageBoxA(hostWindow, DamagedPackage, ErrorCaption, MB_OK | MB_ICONERROR);
    return false;
}

// An install that an earlier run left unfinished (a crash, a power loss) is undone before this
// one begins, and the user is told. False when it could not be undone completely (a file in
// use): the wizard does not run over it.
bool RecoverEarlierInstall(HWND hostWindow, TLogFile& log) {
    switch (RecoverUnfinishedInstall()) {
        case TJournalRecovery::RolledBack:
            log.Line({UnfinishedInstallUndone});
            MessageBoxA(hostWindow, UnfinishedInstallUndone, SetupCaption,
                        MB_OK | MB_ICONINFORMATION);
            return true;
        case TJournalRecovery::Incomplete:
            log.Line({"FAILED: ", UnfinishedInstallKept});
            MessageBoxA(hostWindow, UnfinishedInstallKept, SetupCaption, MB_OK | MB_ICONWARNING);
            return false;
        default:
            return true;
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    RestrictLibrarySearch();  // before any library is loaded: code only from the system folder
    const std::string arguments = ArgumentsOfCommandLine(GetCommandLineA());
    const TSetupOptions options = ReadSetupOptions(arguments);
    if (!options.None)
        return RunWithSwitches(options, arguments, TotalUnpackedSize);

    // Held until the process ends: one setup (or uninstaller) at a time on the computer.
    const TInstanceMutex oneSetup(SetupMutexName);
    HWND hostWindow = CreateHostWindow(!oneSetup.Acquired());
    TInstallSession session;
    // Only now, with the mutex held (a second setup has ended in CreateHostWindow).
    TLogFile& log = session.Log;
    OpenSetupLog(log, std::string());
    log.Line({"Installation with the wizard"});
    session.Payload.Open();  // a program without one fails the check
    if (RecoverEarlierInstall(hostWindow, log) &&
        PayloadIsWhole(hostWindow, session.Payload, log) &&
        (!FindPreviousInstall(ProductKey) || ConfirmInstallOverPrevious(hostWindow, log)))
        RunWizard(hostWindow, session);
    // Already gone after the wizard; otherwise this ends the host window.
    DestroyWindow(hostWindow);
    log.Line({"Exit code 0"});
    return ExitDone;
}
