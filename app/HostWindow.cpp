#include "HostWindow.h"

#include "ModuleInstance.h"
#include "ProductTexts.h"

LRESULT CALLBACK HostWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Everything gets the default handling; WM_CLOSE thus destroys the window.
    return DefWindowProcA(window, message, wParam, lParam);
}

namespace {

bool RegisterHostWindowClass() {
    WNDCLASSA windowClass = {};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = HostWindowProc;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = ModuleInstance;
    windowClass.hIcon = LoadIconA(ModuleInstance, "MAINICON");
    windowClass.hCursor = nullptr;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = HostWindowClass;
    return RegisterClassA(&windowClass) != 0;
}

}  // namespace

HWND CreateHostWindow(bool anotherRunning) {
    // By class only: the marker is the window class, whatever the window's title.
    HWND running = FindWindowA(HostWindowClass, nullptr);
    if (running || anotherRunning) {
        if (running)
            SetForegroundWindow(running);
        ExitProcess(0);
    }
    if (!RegisterHostWindowClass())
        ExitProcess(0);

    HWND window = CreateWindowExA(0, HostWindowClass, HostWindowClass,
                                  WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 0,
                                  nullptr, nullptr, ModuleInstance, nullptr);
    if (!window)
        ExitProcess(0);
    return window;
}

THostMarker CreateHiddenHostWindow(HWND& window) {
    window = nullptr;
    if (FindWindowA(HostWindowClass, nullptr))
        return THostMarker::AnotherRunning;
    // Registered already when this process made a marker before.
    if (!RegisterHostWindowClass() && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return THostMarker::Failed;
    // Never shown: without WS_VISIBLE, yet found by its class like the wizard's.
    window = CreateWindowExA(0, HostWindowClass, HostWindowClass, WS_POPUP, 0, 0, 0, 0, nullptr,
                             nullptr, ModuleInstance, nullptr);
    return window ? THostMarker::Created : THostMarker::Failed;
}
