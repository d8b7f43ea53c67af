// Entry of the setup program. It reads no argument, file or environment variable, and its exit
// code is 0 on every road: a refused second instance, No to the previous-install warning, a
// cancelled wizard and a finished install alike.

#include <windows.h>

#include "HostWindow.h"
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

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    HWND hostWindow = CreateHostWindow();
    if (!FindPreviousInstall() || ConfirmInstallOverPrevious(hostWindow))
        RunWizard(hostWindow);
    // Already gone after the wizard; after No to the warning this ends the host window.
    DestroyWindow(hostWindow);
    return 0;
}
