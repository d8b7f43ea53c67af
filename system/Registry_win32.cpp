#include "Registry_win32.h"

#include "Paths.h"
#include "ProductIdentity.h"
#include "ScopedKey_win32.h"
#include "ZeroEndedText.h"

namespace {

// Creates the key or opens it when it exists; a second installation writes over the first.
bool CreateMachineKey(const std::string& name, TScopedKey& key) {
    char keyClass[] = "Application Global Data";
    DWORD disposition = 0;  // created or opened: either will do
    return RegCreateKeyExA(HKEY_LOCAL_MACHINE, name.c_str(), 0, keyClass, REG_OPTION_NON_VOLATILE,
                           KEY_ALL_ACCESS, nullptr, key.Receive(), &disposition) == ERROR_SUCCESS;
}

}  // namespace

bool FindPreviousInstall(const std::string& productKey) {
    TScopedKey key;
    return RegOpenKeyExA(HKEY_LOCAL_MACHINE, productKey.c_str(), 0, KEY_READ, key.Receive()) ==
           ERROR_SUCCESS;
}

void SetStringValue(HKEY key, const char* name, const std::string& text) {
    // The byte count includes the terminating zero: an empty text is one zero byte.
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>(text.size() + 1));
}

void SetNumberValue(HKEY key, const char* name, uint32_t number) {
    const DWORD value = number;
    RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
}

bool WriteInstallRecords(const TInstallRecords& records) {
    bool written = true;
    {
        TScopedKey key;
        if (CreateMachineKey(records.ProductKey, key))
            SetStringValue(key.Get(), InstallDirValue, records.TargetFolder);
        else
            written = false;
    }
    {
        // Without a file name the key name would be App Paths itself, and its values would
        // overwrite those of the shared App Paths key; there is then no entry to write.
        const std::string fileName = NameOfPath(records.ProgramPath);
        TScopedKey key;
        if (!fileName.empty() &&
            CreateMachineKey(std::string(AppPathsKey) + "\\" + fileName, key)) {
            SetStringValue(key.Get(), "", records.ProgramPath);
            SetStringValue(key.Get(), AppPathsFolderValue, records.InstallFolder);
        } else {
            written = false;
        }
    }
    {
        TScopedKey key;
        if (CreateMachineKey(records.UninstallKey, key)) {
            // Quoted, as Windows' own entries are: a tool that hands an unquoted path with
            // blanks to CreateProcess has it tried piece by piece ("C:\Program.exe" first), and
            // the uninstaller runs elevated.
            const std::string uninstaller =
                "\"" + records.InstallFolder + "\\" + records.UninstallerName + "\"";
            SetStringValue(key.Get(), "DisplayName", records.DisplayName);
            SetStringValue(key.Get(), "UninstallString", uninstaller);
            if (!records.QuietUninstallSwitch.empty())
                SetStringValue(key.Get(), "QuietUninstallString",
                               uninstaller + " " + records.QuietUninstallSwitch);
            SetStringValue(key.Get(), "DisplayIcon", uninstaller);
            SetStringValue(key.Get(), DisplayVersionValue, records.DisplayVersion);
            SetStringValue(key.Get(), "Publisher", records.Publisher);
            SetStringValue(key.Get(), "InstallLocation", records.InstallFolder);
            SetNumberValue(key.Get(), "EstimatedSize", records.EstimatedSizeKb);
            SetNumberValue(key.Get(), "NoModify", 1);
            SetNumberValue(key.Get(), "NoRepair", 1);
        } else {
            written = false;
        }
    }
    return written;
}

bool WriteShellFolder(const std::string& productKey, const std::string& shortcutSubPath) {
    TScopedKey key;
    if (!CreateMachineKey(productKey, key))
        return false;
    SetStringValue(key.Get(), ShellFolderValue, shortcutSubPath);
    return true;
}

bool WriteInstallLog(const std::string& productKey, const TInstallLog& log) {
    TScopedKey key;
    if (!CreateMachineKey(productKey, key))
        return false;
    const std::string text = FormatInstallLog(log);
    return RegSetValueExA(key.Get(), InstallLogValue, 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(text.size() + 1)) == ERROR_SUCCESS;
}

bool ReadInstallLog(const std::string& productKey, TInstallLog& log) {
    TScopedKey key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, productKey.c_str(), 0, KEY_READ, key.Receive()) !=
        ERROR_SUCCESS)
        return false;
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExA(key.Get(), InstallLogValue, nullptr, &type, nullptr, &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
        return false;
    std::string text(size, '\0');
    if (RegQueryValueExA(key.Get(), InstallLogValue, nullptr, &type,
                         reinterpret_cast<BYTE*>(&text[0]), &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return false;
    text = TextUpToZero(text.data(), size);  // the stored text need not end in a zero
    return ParseInstallLog(text, log);
}

std::string ReadInstalledVersion(const std::string& uninstallKey) {
    TScopedKey key;
    char text[64];  // a version longer than this is no version that can be compared
    DWORD size = sizeof(text) - 1;
    DWORD type = 0;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, uninstallKey.c_str(), 0, KEY_READ, key.Receive()) !=
            ERROR_SUCCESS ||
        RegQueryValueExA(key.Get(), DisplayVersionValue, nullptr, &type,
                         reinterpret_cast<BYTE*>(text), &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return std::string();
    return TextUpToZero(text, size);
}
