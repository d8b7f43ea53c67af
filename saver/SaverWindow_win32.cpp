/*
 * Runs the saver's one window, either a topmost popup over the virtual screen or a child of the
 * preview host, and pumps its messages until the window is destroyed. The TSaverWindow lives on
 * the caller's stack; its pointer travels as CreateWindowExA's parameter, is stored in the
 * window's user data on WM_NCCREATE and routes each later message to Handle. A 33 ms timer renders
 * and presents each frame. In full screen, input or loss of activation posts WM_CLOSE, whose
 * default handling destroys the window, and WM_DESTROY posts the quit that ends RunMessageLoop.
 */
#include "SaverWindow_win32.h"

#include <mmsystem.h>

#include <cstdlib>

#include "SystemLibraries_win32.h"
#include "TapestryScene_win32.h"

namespace {

// PlaySoundA of the system folder's winmm.dll, which is no KnownDLL (SystemLibraries_win32.h).
// Without it the saver stays silent.
void PlayChime(LPCSTR sound, HMODULE module, DWORD flags) {
    if (const auto play = SystemEntry<decltype(&PlaySoundA)>("winmm.dll", "PlaySoundA"))
        play(sound, module, flags);
}

constexpr UINT_PTR FrameTimer = 1;
constexpr UINT FrameIntervalMs = 33;  // 30 frames a second
// A mouse that moves no further than this from where it was first seen has only been nudged
// (or the system moved it while the window appeared).
constexpr int MouseSlackPixels = 4;

class TSaverWindow {
public:
    TSaverWindow(const TSaverRun& run, bool fullScreen, HWND parent)
        : FScene(run.Settings, run.MoonPhase, run.TexturePath),
          FFullScreen(fullScreen),
          FParent(parent),
          FStartTick(GetTickCount()) {}

    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        // WM_NCCREATE is the first message that carries the create parameters; any message before
        // it finds no pointer and goes to DefWindowProcA.
        if (message == WM_NCCREATE) {
            const auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
            SetWindowLongPtrA(window, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        auto* self = reinterpret_cast<TSaverWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        if (!self)
            return DefWindowProcA(window, message, wParam, lParam);
        return self->Handle(window, message, wParam, lParam);
    }

private:
    LRESULT Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        switch (message) {
            case WM_CREATE: {
                RECT area = {};
                GetClientRect(window, &area);
                // The client size is known only once the window exists, so the buffers are made
                // here, and the first frame is drawn at once instead of waiting 33 ms for the
                // timer.
                FScene.Resize(area.right, area.bottom);
                SetTimer(window, FrameTimer, FrameIntervalMs, nullptr);
                DrawFrame(window);
                return 0;
            }
            case WM_SIZE:
                FScene.Resize(LOWORD(lParam), HIWORD(lParam));
                return 0;
            case WM_TIMER:
                if (!FFullScreen && !IsWindow(FParent)) {
                    DestroyWindow(window);  // the preview's host has gone
                    return 0;
                }
                DrawFrame(window);
                return 0;
            case WM_ERASEBKGND:
                return 1;  // every frame covers the whole window
            case WM_PAINT: {
                PAINTSTRUCT paint;
                HDC dc = BeginPaint(window, &paint);
                FScene.Present(dc);
                EndPaint(window, &paint);
                return 0;
            }
            case WM_DESTROY:
                // Posting the quit here is what makes RunMessageLoop return, and with it
                // RunFullScreen or RunPreview.
                KillTimer(window, FrameTimer);
                PostQuitMessage(0);
                return 0;
            default:
                break;
        }
        // Only messages that no case above consumed reach here; the preview passes them straight
        // to DefWindowProcA, so input inside the host's window never ends it.
        if (FFullScreen)
            return HandleUser(window, message, wParam, lParam);
        return DefWindowProcA(window, message, wParam, lParam);
    }

    // The full-screen saver ends on the user's first sign of life.
    LRESULT HandleUser(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        switch (message) {
            case WM_KEYDOWN:
            case WM_SYSKEYDOWN:
            case WM_LBUTTONDOWN:
            case WM_RBUTTONDOWN:
            case WM_MBUTTONDOWN:
                PostMessageA(window, WM_CLOSE, 0, 0);
                return 0;
            case WM_MOUSEMOVE: {
                // The signed short casts keep coordinates left of or above the client area
                // negative; LOWORD and HIWORD alone would turn them into large positive numbers.
                const POINT at = {static_cast<short>(LOWORD(lParam)),
                                  static_cast<short>(HIWORD(lParam))};
                // The first move only records an origin, since the system may send one as the
                // window appears. Later moves are measured from that origin, not from the previous
                // move, so slow creeping also closes the saver once it passes the slack: (100,100)
                // to (104,97) is ignored, but (105,100) closes.
                if (!FMouseSeen) {
                    FMouseSeen = true;
                    FMouseOrigin = at;
                } else if (std::abs(at.x - FMouseOrigin.x) > MouseSlackPixels ||
                           std::abs(at.y - FMouseOrigin.y) > MouseSlackPixels) {
                    PostMessageA(window, WM_CLOSE, 0, 0);
                }
                return 0;
            }
            case WM_ACTIVATEAPP:
                if (!wParam)
                    PostMessageA(window, WM_CLOSE, 0, 0);  // another program took the screen
                return 0;
            case WM_SETCURSOR:
                // A null cursor hides the pointer over the saver; returning TRUE keeps
                // DefWindowProcA from putting back the class's arrow.
                SetCursor(nullptr);
                return TRUE;
            case WM_SYSCOMMAND:
                if ((wParam & 0xFFF0) == SC_SCREENSAVE)
                    return 0;  // already running
                break;
            default:
                break;
        }
        return DefWindowProcA(window, message, wParam, lParam);
    }

    void DrawFrame(HWND window) {
        // The unsigned DWORD subtraction gives the right elapsed time even when the tick count
        // wraps between the start and now.
        FScene.Render(GetTickCount() - FStartTick);
        HDC dc = GetDC(window);
        if (dc) {
            FScene.Present(dc);
            ReleaseDC(window, dc);
        }
    }

    TTapestryScene FScene;
    bool FFullScreen;
    HWND FParent;
    DWORD FStartTick;
    bool FMouseSeen = false;
    POINT FMouseOrigin = {};
};

bool RegisterSaverClass(HINSTANCE instance) {
    WNDCLASSA windowClass = {};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = TSaverWindow::Proc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = SaverWindowClass;
    return RegisterClassA(&windowClass) != 0;
}

int RunMessageLoop() {
    MSG message;
    // GetMessageA returns 0 on WM_QUIT and -1 on an error; both end the loop, and the exit code is
    // 0 either way.
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}

}  // namespace

int RunFullScreen(HINSTANCE instance, const TSaverRun& run) {
    if (!RegisterSaverClass(instance))
        return 1;
    // `saver` must outlive the window, because the window's user data points at it. It does, since
    // the message loop returns only after WM_DESTROY.
    TSaverWindow saver(run, true, nullptr);
    // The virtual screen: the area of every monitor together.
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const int height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    HWND window =
        CreateWindowExA(WS_EX_TOPMOST, SaverWindowClass, "Lunar Tapestry", WS_POPUP | WS_VISIBLE,
                        left, top, width, height, nullptr, nullptr, instance, &saver);
    if (!window)
        return 1;
    SetForegroundWindow(window);
    if (!run.ChimePath.empty())
        PlayChime(run.ChimePath.c_str(), nullptr, SND_FILENAME | SND_ASYNC | SND_NODEFAULT);
    const int code = RunMessageLoop();
    // A null sound stops the asynchronous chime in case it is still playing when the saver closes.
    if (!run.ChimePath.empty())
        PlayChime(nullptr, nullptr, 0);
    return code;
}

int RunPreview(HINSTANCE instance, HWND parent, const TSaverRun& run) {
    if (!IsWindow(parent) || !RegisterSaverClass(instance))
        return 1;
    RECT area = {};
    GetClientRect(parent, &area);
    TSaverWindow saver(run, false, parent);
    HWND window =
        CreateWindowExA(0, SaverWindowClass, "Lunar Tapestry preview", WS_CHILD | WS_VISIBLE, 0, 0,
                        area.right, area.bottom, parent, nullptr, instance, &saver);
    if (!window)
        return 1;
    return RunMessageLoop();
}
