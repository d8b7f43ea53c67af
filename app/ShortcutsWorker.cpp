#include "ShortcutsWorker.h"

#include "Messages.h"

TProcessShortsThread::TProcessShortsThread(HWND ownerWindow,
                                           const std::string& groupFolder,
                                           const std::string& screenSaverPath,
                                           TInstallSession& session)
    : TWorkerThread(ownerWindow), FSession(session), FScreenSaverPath(screenSaverPath) {
    if (!session.Engine.PrepareGroup(groupFolder)) {
        FolderFailed = true;
        Report(WM_SHORTCUTS_DONE, 1);
        return;
    }
    // Without a thread the page would wait for WM_SHORTCUTS_DONE for ever: report at once.
    if (!Start())
        Report(WM_SHORTCUTS_DONE, 1);
}

void TProcessShortsThread::Execute() {
    FSession.Engine.WriteShortcut(FScreenSaverPath);
    // "Finished", not "written": the page ends the install the same way either way.
    Report(WM_SHORTCUTS_DONE, 0);
}
