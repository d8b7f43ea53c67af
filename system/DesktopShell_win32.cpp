#include "DesktopShell_win32.h"

#include <windows.h>

#include <exdisp.h>
#include <servprov.h>
#include <shldisp.h>
#include <shlguid.h>
#include <shlobj.h>

#include "ScopedCom_win32.h"

namespace {

// A text of the system's ANSI code page as the automation string that the shell's dispatch
// takes; null when it cannot be converted (or memory is short).
BSTR AutomationText(const std::string& text) {
    const int wideChars = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
    BSTR result = wideChars > 0 ? SysAllocStringLen(nullptr, wideChars - 1) : nullptr;
    if (result)
        MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, result, wideChars);
    return result;
}

// The automation object of the desktop's shell: the shell window registered for the desktop,
// its browser, the view it shows, that view's background object, and its Application.
// Each step is a call into the shell's process; any step that fails or finds nothing (S_FALSE
// from FindWindowSW: no shell window is registered for the desktop) ends the search.
bool FindDesktopShellDispatch(TComPtr<IShellDispatch2>& shell) {
    TComPtr<IShellWindows> windows;
    if (CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_ALL, IID_IShellWindows,
                         windows.Receive()) != S_OK)
        return false;
    VARIANT desktopLocation = {};
    desktopLocation.vt = VT_I4;
    desktopLocation.lVal = CSIDL_DESKTOP;
    VARIANT noRoot = {};  // VT_EMPTY
    long desktopWindow = 0;
    TComPtr<IDispatch> desktopDispatch;
    if (windows->FindWindowSW(&desktopLocation, &noRoot, SWC_DESKTOP, &desktopWindow,
                              SWFO_NEEDDISPATCH,
                              reinterpret_cast<IDispatch**>(desktopDispatch.Receive())) != S_OK ||
        !desktopDispatch)
        return false;
    TComPtr<IServiceProvider> services;
    if (desktopDispatch->QueryInterface(IID_IServiceProvider, services.Receive()) != S_OK)
        return false;
    TComPtr<IShellBrowser> browser;
    if (services->QueryService(SID_STopLevelBrowser, IID_IShellBrowser, browser.Receive()) != S_OK)
        return false;
    TComPtr<IShellView> view;
    if (browser->QueryActiveShellView(reinterpret_cast<IShellView**>(view.Receive())) != S_OK ||
        !view)
        return false;
    TComPtr<IDispatch> background;
    if (view->GetItemObject(SVGIO_BACKGROUND, IID_IDispatch, background.Receive()) != S_OK ||
        !background)
        return false;
    TComPtr<IShellFolderViewDual> folderView;
    if (background->QueryInterface(IID_IShellFolderViewDual, folderView.Receive()) != S_OK)
        return false;
    TComPtr<IDispatch> application;
    if (folderView->get_Application(reinterpret_cast<IDispatch**>(application.Receive())) != S_OK ||
        !application)
        return false;
    return application->QueryInterface(IID_IShellDispatch2, shell.Receive()) == S_OK;
}

}  // namespace

bool StartThroughDesktopShell(const std::string& program,
                              const std::string& arguments,
                              const std::string& folder) {
    const TComApartment apartment;
    TComPtr<IShellDispatch2> shell;
    if (!FindDesktopShellDispatch(shell))
        return false;

    const TAutomationText file(AutomationText(program));
    const TAutomationText parameters(AutomationText(arguments));
    const TAutomationText directory(AutomationText(folder));
    const TAutomationText verb(AutomationText("open"));
    if (!file.Get() || !parameters.Get() || !directory.Get() || !verb.Get())
        return false;
    VARIANT show = {};
    show.vt = VT_I4;
    show.lVal = SW_SHOWNORMAL;
    // The program's window belongs in front: the shell may hand the foreground on to it.
    CoAllowSetForegroundWindow(shell.Get(), nullptr);
    return SUCCEEDED(shell->ShellExecute(file.Get(), parameters.AsVariant(), directory.AsVariant(),
                                         verb.AsVariant(), show));
}
