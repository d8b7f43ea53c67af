#pragma once
// The shortcut worker of the progress page. Its construction (UI thread) creates the Start-menu
// group folder and records it; its thread writes the settings shortcut there, with COM
// initialized on that thread only, and then sends WM_SHORTCUTS_DONE (lParam 0) to the owner.
// When the group folder cannot be made, construction sends WM_SHORTCUTS_DONE with lParam 1
// itself and no thread runs. Destruction (UI thread) waits for the thread.

#include <windows.h>

#include <cstdint>
#include <string>

class TProcessShortsThread {
public:
    TProcessShortsThread(HWND ownerWindow, const std::string& groupFolder);
    ~TProcessShortsThread();
    TProcessShortsThread(const TProcessShortsThread&) = delete;
    TProcessShortsThread& operator=(const TProcessShortsThread&) = delete;

    uint32_t FolderFailed = 0;

private:
    static DWORD WINAPI ThreadProc(LPVOID worker);
    void Execute();

    HWND OwnerWindow;
    HANDLE ThreadHandle = nullptr;
    DWORD ThreadId = 0;
};
