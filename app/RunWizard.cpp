#include "RunWizard.h"

#include <commctrl.h>

#include "CommonControls_win32.h"
#include "DesktopShell_win32.h"
#include "InstallSession.h"
#include "LicencePage.h"
#include "ProductTexts.h"
#include "ProgressPage.h"
#include "SystemLibraries_win32.h"
#include "WizardSheet.h"
#include "resource.h"

namespace {

// Rich Edit 1.0, which registers the "RICHEDIT" class that the licence page's template names.
// Held until the wizard and the launch are over. A missing library is not reported: the
// wizard runs regardless, and the licence page gets whatever the system makes of a control
// whose class nobody registered.
class TRichEditLibrary {
public:
    TRichEditLibrary() {
        // A missing DLL must not raise the system's "file not found" box. Only the system's
        // own: a RICHED32.DLL beside the setup (in a downloads folder) is not looked at.
        const UINT previousMode = SetErrorMode(SEM_NOOPENFILEERRORBOX);
        FModule = LoadSystemLibrary("RICHED32.DLL");
        SetErrorMode(previousMode);
    }
    ~TRichEditLibrary() {
        if (FModule)
            FreeLibrary(FModule);
    }
    TRichEditLibrary(const TRichEditLibrary&) = delete;  // a copy would free twice
    TRichEditLibrary& operator=(const TRichEditLibrary&) = delete;

private:
    HMODULE FModule = nullptr;
};

}  // namespace

std::string ScreenSaverInstallerCommand(const std::string& screenSaverPath) {
    return std::string(ScreenSaverInstallerProgram) + " " + ScreenSaverInstallerArguments +
           screenSaverPath;
}

TLaunchRoute LaunchScreenSaverInstaller(const std::string& screenSaverPath) {
    char windowsFolder[MAX_PATH] = {};
    GetWindowsDirectoryA(windowsFolder, sizeof(windowsFolder));
    // The system's rundll32.exe by its full path: with no program named, CreateProcessA would
    // take the first rundll32.exe it finds, beside the setup before the system folder (and the
    // shell would search its own way). The installer gets the same arguments on either road.
    const std::string program = SystemFilePath(ScreenSaverInstallerProgram);
    if (program.empty())
        return TLaunchRoute::NotStarted;
    if (StartThroughDesktopShell(program, ScreenSaverInstallerArguments + screenSaverPath,
                                 windowsFolder))
        return TLaunchRoute::DesktopShell;

    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    // CreateProcessA may write into the command line: a zero-ended string of its own.
    std::string commandLine = ScreenSaverInstallerCommand(screenSaverPath);
    if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                        NORMAL_PRIORITY_CLASS, nullptr, windowsFolder, &startup, &process))
        return TLaunchRoute::NotStarted;
    // Not waited for: the installer's own dialog outlives the setup.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return TLaunchRoute::Direct;
}

void RunWizard(HWND hostWindow, TInstallSession& session) {
    const TRichEditLibrary richEdit;
    SystemInitCommonControls();
    // Located before the sheet exists; a missing licence only leaves the control empty.
    LoadLicenceResource(MAKEINTRESOURCEA(IDR_LICENCE_RTF), session.Licence);

    RunWizardSheet(hostWindow, session);
    StopUnfinishedInstall(session);

    SendMessageA(hostWindow, WM_CLOSE, 0, 0);
    if (session.LaunchSettings)
        LaunchScreenSaverInstaller(session.ScreenSaverPathForLaunch());
}  // the rich edit library is freed here, after the launch
