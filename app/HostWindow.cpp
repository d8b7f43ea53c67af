#include "HostWindow.h"

#include "ModuleInstance.h"
#include "ProductTexts.h"

LRESULT CALLBACK HostWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Everything gets the default handling; WM_CLOSE thus destroys the window.
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND CreateHostWindow() {
    // By class only: the marker is the window class, whatever the window's title.
    if (HWND running = FindWindowA(HostWindowClass, nullptr)) {
        SetForegroundWindow(running);
        ExitProcess(0);
    }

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
    if (!RegisterClassA(&windowClass))
        ExitProcess(0);

    HWND window = CreateWindowExA(0, HostWindowClass, HostWindowClass,
                                  WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 0,
                                  nullptr, nullptr, ModuleInstance, nullptr);
    if (!window)
        ExitProcess(0);
    return window;
}
