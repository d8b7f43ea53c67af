#include "InstallSession.h"

#include "ExtractionWorker.h"
#include "ProductTexts.h"
#include "ShortcutsWorker.h"

TInstallSession::TInstallSession()
    : TargetFolder(InitialTargetFolder),
      GroupFolder(InitialGroupFolder),
      GroupName(InitialGroupFolder) {}

TInstallSession::~TInstallSession() {
    // The shortcut worker first: it was started last, from the extraction's end.
    ShortcutsWorker.reset();
    FilesWorker.reset();
}

void TInstallSession::SetScreenSaverPath(const std::string& path) {
    FScreenSaverPathWritten.store(false, std::memory_order_release);
    ScreenSaverPath = path;
    FScreenSaverPathWritten.store(true, std::memory_order_release);
}

std::string TInstallSession::ScreenSaverPathForLaunch() const {
    if (!FScreenSaverPathWritten.load(std::memory_order_acquire))
        return std::string();
    return ScreenSaverPath;
}
