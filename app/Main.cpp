// Entry of the setup program. It reads no argument, file or environment variable, and its exit
// code is 0 on every road: a refused second instance, No to the previous-install warning, a
// cancelled wizard and a finished install alike.

#include <windows.h>

#include "HostWindow.h"
#include "ProductTexts.h"
#include "Registry_win32.h"
#include "RunWizard.h"

namespace {

bool ConfirmInstallOverPrevious(HWND hostWindow) {
    return MessageBoxA(hostWindow, PreviousInstallWarning, PreviousInstallCaption,
                       MB_YESNO | MB_ICONQUESTION) != IDNO;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    HWND hostWindow = CreateHostWindow();
    if (!FindPreviousInstall(ProductKey) || ConfirmInstallOverPrevious(hostWindow))
        RunWizard(hostWindow);
    // Already gone after the wizard; after No to the warning this ends the host window.
    DestroyWindow(hostWindow);
    return 0;
}
