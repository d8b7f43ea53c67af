// The first program of every run in a test prefix (run-in-desktop.sh starts it before the
// program under test and ends it with the prefix's server): it opens Wine's virtual desktop
// and keeps it open.
// Wine starts the desktop's own process on the first window that any process makes and waits
// ten seconds for it. A process that finds the desktop still starting after that gets no
// display driver at all: every window it creates fails, and a program that cannot make its
// main window ends at once. A loaded or emulated machine can take longer than ten seconds.
// And the server closes a desktop a second after its last user leaves. So this program makes
// the first window; prints "ready" once it has one, or exits with 1 when it got none (the
// script then starts it again: the desktop's process goes on starting meanwhile); and stays a
// user of the desktop, with a hidden window and no processor time, until it is ended.

#include <windows.h>

#include <cstdio>

int main() {
    HWND window = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    if (!window) {
        std::printf("no window (error %lu): the desktop is not ready\n", GetLastError());
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0)
        DispatchMessageA(&message);
    return 0;
}
