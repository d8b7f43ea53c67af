/*
 * Runs the Start-menu shortcut step of an install. The constructor, on the calling thread, makes
 * the group folder and records its path below the Programs folder. It then starts a thread that
 * writes the settings shortcut and reports completion to the owner window. If the folder cannot be
 * made, the constructor reports failure itself and starts no thread. The destructor waits for any
 * thread it started.
 */
#include "ShortcutsThread_win32.h"

#include <objbase.h>

#include "InstallSession.h"
#include "Messages.h"
#include "Paths.h"
#include "Registry_win32.h"
#include "Shortcuts_win32.h"

namespace {

class TComApartment {  // COM for the calling thread, uninitialized only if it was initialized
public:
    TComApartment() : FReady(SUCCEEDED(CoInitialize(nullptr))) {}
    ~TComApartment() {
        if (FReady)
            CoUninitialize();
    }
    TComApartment(const TComApartment&) = delete;
    TComApartment& operator=(const TComApartment&) = delete;

private:
    bool FReady;
};

}  // namespace

TProcessShortsThread::TProcessShortsThread(HWND ownerWindow, const std::string& groupFolder)
    : OwnerWindow(ownerWindow) {
    std::string folder = groupFolder;
    std::string existingPart;
    if (!MakeFolderChain(folder, existingPart)) {
        // SendMessageA returns only after the owner has handled the message, so the report lands
        // before the constructor returns.
        SendMessageA(OwnerWindow, WM_SHORTCUTS_DONE, 0, 1);
        FolderFailed = 1;
        return;
    }
    ShortcutFolder = folder;
    const size_t programsLength = GetProgramsFolder().size() + 1;
    // Skips the Programs folder and its separator, with at most 260 characters kept. For example,
    // with Programs "C:\P" (5 with the separator) and folder "C:\P\Grp", the result is "Grp". A
    // folder no deeper than that gives empty text.
    ShortcutSubPath = folder.size() > programsLength ? folder.substr(programsLength, 260) : "";
    WriteShellFolder(ShortcutSubPath);
    // The thread uses this object, so the destructor has to wait for it before the members go.
    ThreadHandle = CreateThread(nullptr, 0, ThreadProc, this, 0, &ThreadId);
}

TProcessShortsThread::~TProcessShortsThread() {
    if (ThreadHandle) {
        WaitForSingleObject(ThreadHandle, INFINITE);
        CloseHandle(ThreadHandle);
    }
}

DWORD WINAPI TProcessShortsThread::ThreadProc(LPVOID worker) {
    static_cast<TProcessShortsThread*>(worker)->Execute();
    return 0;
}

void TProcessShortsThread::Execute() {
    // CreateShellLink needs COM on the calling thread, and this apartment is released when Execute
    // returns.
    TComApartment com;
    CreateShellLink(SettingsShortcutTarget, ShortcutFolder + "\\" + SettingsShortcutName,
                    SettingsShortcutDescription, ScreenSaverInstallerArguments + ScreenSaverPath,
                    ScreenSaverPath);
    // "Finished", not "written": the page ends the install the same way either way.
    SendMessageA(OwnerWindow, WM_SHORTCUTS_DONE, 0, 0);
}
