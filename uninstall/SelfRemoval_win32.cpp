#include "SelfRemoval_win32.h"

#include <cstdlib>

#include "PayloadFiles.h"
#include "ProductTexts.h"
#include "Registry_win32.h"

namespace {

// How long the copy waits for the uninstaller to end; its message box is answered by then.
constexpr DWORD UninstallerEndWaitMs = 10 * 60 * 1000;

std::string TemporaryCopyPath() {
    char folder[MAX_PATH] = {};
    const DWORD length = GetTempPathA(sizeof(folder), folder);
    if (length == 0 || length >= sizeof(folder))
        return "";
    std::string path = folder;
    if (!path.empty() && path.back() != '\\')
        path += '\\';
    return path + "LTRemove-" + std::to_string(GetCurrentProcessId()) + ".exe";
}

const char* SkipBlanks(const char* text) {
    while (*text == ' ' || *text == '\t')
        ++text;
    return text;
}

}  // namespace

bool StartFinishingCopy(const std::string& selfPath, const std::string& installFolder) {
    const std::string copyPath = TemporaryCopyPath();
    if (copyPath.empty() || !CopyFileA(selfPath.c_str(), copyPath.c_str(), FALSE))
        return false;
    SECURITY_ATTRIBUTES inherited = {sizeof(inherited), nullptr, TRUE};
    HANDLE deleteOnClose =
        CreateFileA(copyPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, &inherited,
                    OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (deleteOnClose == INVALID_HANDLE_VALUE) {
        DeleteFileA(copyPath.c_str());
        return false;
    }
    std::string commandLine = "\"" + copyPath + "\" " + FinishArgument + " " +
                              std::to_string(GetCurrentProcessId()) + " \"" + installFolder + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    char windowsFolder[MAX_PATH] = {};
    GetWindowsDirectoryA(windowsFolder, sizeof(windowsFolder));  // not the folder to be removed
    const bool started = CreateProcessA(copyPath.c_str(), commandLine.data(), nullptr, nullptr,
                                        TRUE, 0, nullptr, windowsFolder, &startup, &process) != 0;
    // Closing our handle leaves the copy's inherited one: the file goes when the copy ends (or
    // now, when it never started).
    CloseHandle(deleteOnClose);
    if (!started)
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

int FinishRemoval(const char* arguments) {
    const char* text = SkipBlanks(arguments);
    char* end = nullptr;
    const unsigned long processId = std::strtoul(text, &end, 10);
    text = SkipBlanks(end);
    if (processId == 0 || *text != '"')
        return 1;
    ++text;
    const char* close = text;
    while (*close && *close != '"')
        ++close;
    const std::string folder(text, close);
    if (folder.empty())
        return 1;
    HANDLE uninstaller = OpenProcess(SYNCHRONIZE, FALSE, processId);
    if (uninstaller) {
        WaitForSingleObject(uninstaller, UninstallerEndWaitMs);
        CloseHandle(uninstaller);
    }
    const std::string self = folder + "\\" + UninstallerName;
    // The system may need a moment after the process has ended to let go of its file.
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (DeleteFileA(self.c_str()) ||
            GetFileAttributesA(self.c_str()) == INVALID_FILE_ATTRIBUTES)
            break;
        Sleep(100);
    }
    RemoveDirectoryA(folder.c_str());  // only when empty: the user's files keep it
    return 0;
}
