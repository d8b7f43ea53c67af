// The screen saver's entry: reads what the system asks for (SaverArguments.h) and runs the
// settings dialog, the full-screen saver or the preview.
#include <windows.h>

#include <ctime>

#include "DataFolder_win32.h"
#include "MoonPhase.h"
#include "PayloadFiles.h"
#include "SaverArguments.h"
#include "SaverSettings_win32.h"
#include "SaverWindow_win32.h"
#include "SettingsDialog_win32.h"
#include "SystemLibraries_win32.h"

namespace {

// One full-screen saver at a time: the system may ask again while one is running.
const char FullScreenMutexName[] = "LunarTapestryScreenSaverFullScreen";

class TScopedHandle {
public:
    explicit TScopedHandle(HANDLE handle) : FHandle(handle) {}
    ~TScopedHandle() {
        if (FHandle)
            CloseHandle(FHandle);
    }
    TScopedHandle(const TScopedHandle&) = delete;  // a copy would close twice
    TScopedHandle& operator=(const TScopedHandle&) = delete;
    HANDLE Get() const { return FHandle; }

private:
    HANDLE FHandle;
};

HWND WindowFromNumber(uint64_t number) {
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(number));
}

TSaverRun PrepareRun(bool withSound) {
    TSaverRun run;
    run.Settings = LoadSaverSettings();
    run.MoonPhase = MoonPhaseAt(UnixDaysOf(static_cast<long long>(std::time(nullptr))));
    const std::string folder = FindDataFolder();
    run.TexturePath = DataFilePath(folder, TextureFileName);
    if (withSound && run.Settings.Sound)
        run.ChimePath = DataFilePath(folder, ChimeFileName);
    return run;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    RestrictLibrarySearch();  // before any library is loaded: code only from the system folder
    const TSaverCommand command = ParseSaverCommandLine(GetCommandLineA());
    switch (command.Mode) {
        case TSaverMode::Settings:
            return RunSettingsDialog(
                instance, WindowFromNumber(command.Window),
                MoonPhaseAt(UnixDaysOf(static_cast<long long>(std::time(nullptr)))));
        case TSaverMode::FullScreen: {
            TScopedHandle running(CreateMutexA(nullptr, FALSE, FullScreenMutexName));
            if (running.Get() && GetLastError() == ERROR_ALREADY_EXISTS)
                return 0;
            return RunFullScreen(instance, PrepareRun(true));
        }
        case TSaverMode::Preview:
            return RunPreview(instance, WindowFromNumber(command.Window), PrepareRun(false));
        case TSaverMode::None:
            break;
    }
    return 0;
}
