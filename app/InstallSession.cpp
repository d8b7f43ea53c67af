#include "InstallSession.h"

#include <atomic>

#include "ProductTexts.h"

std::string TargetFolder = InitialTargetFolder;
std::string GroupFolder = InitialGroupFolder;
std::string GroupName = InitialGroupFolder;
std::string ProgramsFolder;
bool CreateShortcuts = true;
bool LaunchSettings = false;
bool InstallFinished = false;
TProcessFilesThread* FilesWorker = nullptr;
TProcessShortsThread* ShortcutsWorker = nullptr;

std::string InstallFolder;
TOverwriteMode OverwriteMode = TOverwriteMode::Ask;
std::string ScreenSaverPath;
std::string ShortcutFolder;
std::string ShortcutSubPath;
TInstallLog InstalledItems;

namespace {
std::atomic<bool> ScreenSaverPathWritten{false};
}

void SetScreenSaverPath(const std::string& path) {
    ScreenSaverPathWritten.store(false, std::memory_order_release);
    ScreenSaverPath = path;
    ScreenSaverPathWritten.store(true, std::memory_order_release);
}

std::string ScreenSaverPathForLaunch() {
    if (!ScreenSaverPathWritten.load(std::memory_order_acquire))
        return std::string();
    return ScreenSaverPath;
}
