#pragma once
// The shortcut worker of the progress page: a thread around the install engine's shortcut.
// Its construction (UI thread) has the engine create the Start-menu group folder and record it
// (ShortcutFolder, ShortcutSubPath, the product key's "ShellFolder") and starts its thread,
// which writes the settings shortcut there (COM initialized on that thread only) and then
// sends WM_SHORTCUTS_DONE (lParam 0) to the owner. When the group folder cannot be made,
// construction sends WM_SHORTCUTS_DONE with lParam 1 itself and no thread runs. Destruction
// (UI thread) waits for the thread.

#include <string>

#include "InstallSession.h"
#include "WorkerThread.h"

class TProcessShortsThread final : public TWorkerThread {
public:
    // `screenSaverPath` is the installed screen saver the shortcut hands to the installer; the
    // group folder and the shortcut are recorded in `session`.
    TProcessShortsThread(HWND ownerWindow,
                         const std::string& groupFolder,
                         const std::string& screenSaverPath,
                         TInstallSession& session);
    ~TProcessShortsThread() { Join(); }

    // True when the group folder chain could not be created; no thread runs then.
    bool FolderFailed = false;

private:
    void Execute() override;

    TInstallSession& FSession;
    std::string FScreenSaverPath;
};
