#include "ShortcutsWorker.h"

#include <objbase.h>

#include "FileFacts.h"
#include "InstallSession.h"
#include "Messages.h"
#include "Paths.h"
#include "ProductTexts.h"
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

TProcessShortsThread::TProcessShortsThread(HWND ownerWindow,
                                           const std::string& groupFolder,
                                           const std::string& screenSaverPath,
                                           TInstallSession& session)
    : TWorkerThread(ownerWindow), FSession(session), FScreenSaverPath(screenSaverPath) {
    std::string folder = groupFolder;
    std::string existingPart;
    const std::vector<std::string> missing = MissingFolders(folder);
    if (!MakeFolderChain(folder, existingPart)) {
        FolderFailed = true;
        Report(WM_SHORTCUTS_DONE, 1);
        return;
    }
    session.InstalledItems.Folders.insert(session.InstalledItems.Folders.end(), missing.begin(),
                                          missing.end());
    session.ShortcutFolder = folder;
    const size_t programsLength = GetProgramsFolder().size() + 1;
    session.ShortcutSubPath =
        folder.size() > programsLength ? folder.substr(programsLength, 260) : "";
    WriteShellFolder(ProductKey, session.ShortcutSubPath);
    FLinkPath = folder + "\\" + SettingsShortcutName;
    // Without a thread the page would wait for WM_SHORTCUTS_DONE for ever: report at once.
    if (!Start())
        Report(WM_SHORTCUTS_DONE, 1);
}

void TProcessShortsThread::Execute() {
    TComApartment com;
    const HRESULT saved =
        CreateShellLink(ScreenSaverInstallerProgram, FLinkPath, SettingsShortcutDescription,
                        ScreenSaverInstallerArguments + FScreenSaverPath, FScreenSaverPath);
    TLoggedFile link;
    if (SUCCEEDED(saved) && ReadFileFacts(FLinkPath, link.Facts)) {
        link.Path = FLinkPath;
        FSession.InstalledItems.Files.push_back(link);
    }
    // "Finished", not "written": the page ends the install the same way either way.
    Report(WM_SHORTCUTS_DONE, 0);
}
