/*
 * Clears a flag before writing the screen saver's path and sets it after, so a reader on another
 * thread gets the whole path or empty.
 */
#include "InstallState.h"

void TInstallState::SetScreenSaverPath(const std::string& path) {
    FScreenSaverPathWritten.store(false, std::memory_order_release);
    ScreenSaverPath = path;
    FScreenSaverPathWritten.store(true, std::memory_order_release);
}

std::string TInstallState::ScreenSaverPathForLaunch() const {
    if (!FScreenSaverPathWritten.load(std::memory_order_acquire))
        return std::string();
    return ScreenSaverPath;
}
