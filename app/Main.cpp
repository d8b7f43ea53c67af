// Entry of the setup program. It reads no argument, file or environment variable, and its exit
// code is 0 on every road: a refused second instance, a damaged payload, No to the
// previous-install warning, a cancelled wizard and a finished install alike.

#include <windows.h>

#include "ArchiveCheck.h"
#include "HostWindow.h"
#include "PayloadInfo.h"
#include "Registry_win32.h"
#include "RunWizard.h"

namespace {

bool ConfirmInstallOverPrevious(HWND hostWindow) {
    const char* const warning =
        "Warning: Lunar Tapestry is already installed to this computer. "
        "It is strongly recommended to uninstall previous version"
        " before you continue. Are you sure you want to continue?";
    return MessageBoxA(hostWindow, warning, "Lunar tapestry", MB_YESNO | MB_ICONQUESTION) != IDNO;
}

// Before the first page: a payload damaged on its way here (a broken download, a bad disk)
// would otherwise fail halfway through the install, after files and records were written.
bool PayloadIsWhole(HWND hostWindow) {
    if (CheckPayload(TotalUnpackedSize) == ResultOk)
        return true;
    MessageBoxA(hostWindow,
                "The installation package is damaged. "
                "Please obtain a new copy of the setup program.",
                "Lunar Tapestry Setup Error", MB_OK | MB_ICONERROR);
    return false;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    HWND hostWindow = CreateHostWindow();
    if (PayloadIsWhole(hostWindow) &&
        (!FindPreviousInstall() || ConfirmInstallOverPrevious(hostWindow)))
        RunWizard(hostWindow);
    // Already gone after the wizard; otherwise this ends the host window.
    DestroyWindow(hostWindow);
    return 0;
}
