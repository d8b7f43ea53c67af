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
    if (wideChars <= 0)
        return nullptr;
    BSTR result = SysAllocStringLen(nullptr, static_cast<UINT>(wideChars - 1));
    if (result && MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, result, wideChars) == 0) {
        SysFreeString(result);
        return nullptr;
    }
    return result;
}

// The automation object of the desktop's shell: the shell window registered for the desktop,
// its browser, the view it shows, that view's background object, and its Application.
// Each step is a call into the shell's process; any step that fails ends the search.
HRESULT FindDesktopShellDispatch(TComPtr<IShellDispatch2>& shell) {
    TComPtr<IShellWindows> windows;
    HRESULT result = CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_ALL, IID_IShellWindows,
                                      windows.Receive());
    if (FAILED(result))
        return result;
    VARIANT desktopLocation = {};
    desktopLocation.vt = VT_I4;
    desktopLocation.lVal = CSIDL_DESKTOP;
    VARIANT noRoot = {};  // VT_EMPTY
    long desktopWindow = 0;
    TComPtr<IDispatch> desktopDispatch;
    result = windows->FindWindowSW(&desktopLocation, &noRoot, SWC_DESKTOP, &desktopWindow,
                                   SWFO_NEEDDISPATCH,
                                   reinterpret_cast<IDispatch**>(desktopDispatch.Receive()));
    // S_FALSE: no shell window is registered for the desktop.
    if (result != S_OK || !desktopDispatch)
        return FAILED(result) ? result : E_FAIL;

    TComPtr<IServiceProvider> services;
    result = desktopDispatch->QueryInterface(IID_IServiceProvider, services.Receive());
    if (FAILED(result))
        return result;
    TComPtr<IShellBrowser> browser;
    result = services->QueryService(SID_STopLevelBrowser, IID_IShellBrowser, browser.Receive());
    if (FAILED(result))
        return result;
    TComPtr<IShellView> view;
    result = browser->QueryActiveShellView(reinterpret_cast<IShellView**>(view.Receive()));
    if (FAILED(result) || !view)
        return FAILED(result) ? result : E_FAIL;
    TComPtr<IDispatch> background;
    result = view->GetItemObject(SVGIO_BACKGROUND, IID_IDispatch, background.Receive());
    if (FAILED(result) || !background)
        return FAILED(result) ? result : E_FAIL;
    TComPtr<IShellFolderViewDual> folderView;
    result = background->QueryInterface(IID_IShellFolderViewDual, folderView.Receive());
    if (FAILED(result))
        return result;
    TComPtr<IDispatch> application;
    result = folderView->get_Application(reinterpret_cast<IDispatch**>(application.Receive()));
    if (FAILED(result) || !application)
        return FAILED(result) ? result : E_FAIL;
    return application->QueryInterface(IID_IShellDispatch2, shell.Receive());
}

}  // namespace

bool StartThroughDesktopShell(const std::string& program,
                              const std::string& arguments,
                              const std::string& folder) {
    const TComApartment apartment;
    TComPtr<IShellDispatch2> shell;
    if (FAILED(FindDesktopShellDispatch(shell)))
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
    // The program's window belongs in front of the one that asked for it: the shell may hand
    // the foreground on to what it starts.
    CoAllowSetForegroundWindow(shell.Get(), nullptr);
    return SUCCEEDED(shell->ShellExecute(file.Get(), parameters.AsVariant(),
                                         directory.AsVariant(), verb.AsVariant(), show));
}
