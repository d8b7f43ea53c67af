#include "Registry_win32.h"

#include "InstallSession.h"
#include "Paths.h"
#include "ScopedKey_win32.h"

namespace {

// Creates the key or opens it when it exists; a second installation writes over the first.
bool CreateMachineKey(const std::string& name, TScopedKey& key) {
    char keyClass[] = "Application Global Data";
    DWORD disposition = 0;  // created or opened: either will do
    return RegCreateKeyExA(HKEY_LOCAL_MACHINE, name.c_str(), 0, keyClass, REG_OPTION_NON_VOLATILE,
                           KEY_ALL_ACCESS, nullptr, key.Receive(), &disposition) == ERROR_SUCCESS;
}

}  // namespace

bool FindPreviousInstall() {
    TScopedKey key;
    return RegOpenKeyExA(HKEY_LOCAL_MACHINE, ProductKey, 0, KEY_READ, key.Receive()) ==
           ERROR_SUCCESS;
}

void SetStringValue(HKEY key, const char* name, const std::string& text) {
    // The byte count includes the terminating zero: an empty text is one zero byte.
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>(text.size() + 1));
}

bool WriteInstallRecords(const std::string& targetFolder) {
    bool written = true;
    {
        TScopedKey key;
        if (CreateMachineKey(ProductKey, key))
            SetStringValue(key.Get(), "InstallDir", targetFolder);
        else
            written = false;
    }
    {
        // Without a file name the key name would be App Paths itself, and its values would
        // overwrite those of the shared App Paths key; there is then no entry to write.
        const std::string fileName = NameOfPath(ScreenSaverPath);
        TScopedKey key;
        if (!fileName.empty() &&
            CreateMachineKey(std::string(AppPathsKey) + "\\" + fileName, key)) {
            SetStringValue(key.Get(), "", ScreenSaverPath);
            SetStringValue(key.Get(), "Path", InstallFolder);
        } else {
            written = false;
        }
    }
    {
        TScopedKey key;
        if (CreateMachineKey(UninstallKey, key)) {
            SetStringValue(key.Get(), "DisplayName", "Lunar Tapestry screen saver");
            SetStringValue(key.Get(), "UninstallString", InstallFolder + "\\" + UninstallerName);
        } else {
            written = false;
        }
    }
    return written;
}

bool WriteShellFolder(const std::string& shortcutSubPath) {
    TScopedKey key;
    if (!CreateMachineKey(ProductKey, key))
        return false;
    SetStringValue(key.Get(), "ShellFolder", shortcutSubPath);
    return true;
}
