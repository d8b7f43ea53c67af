#include "SelfRemoval_win32.h"

#include <cstdint>
#include <cstdlib>

#include "FileFacts.h"
#include "PayloadFiles.h"
#include "ProductIdentity.h"

namespace {

constexpr int FolderNameAttempts = 100;

// A handle closed when it goes out of scope.
class TScopedHandle {
public:
    explicit TScopedHandle(HANDLE handle = INVALID_HANDLE_VALUE) : FHandle(handle) {}
    ~TScopedHandle() { Close(); }
    TScopedHandle(const TScopedHandle&) = delete;
    TScopedHandle& operator=(const TScopedHandle&) = delete;
    HANDLE Get() const { return FHandle; }
    bool Valid() const { return FHandle != INVALID_HANDLE_VALUE && FHandle != nullptr; }
    void Reset(HANDLE handle) {
        Close();
        FHandle = handle;
    }
    void Close() {
        if (Valid())
            CloseHandle(FHandle);
        FHandle = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE FHandle;
};

// A new folder under the temporary folder, made by this call: CreateDirectoryA fails on any
// existing name. Empty when none could be made.
std::string CreatePrivateFolder() {
    char temp[MAX_PATH] = {};
    const DWORD length = GetTempPathA(sizeof(temp), temp);
    if (length == 0 || length >= sizeof(temp))
        return "";
    std::string base = temp;
    if (base.back() != '\\')
        base += '\\';
    base += "LTRemove-" + std::to_string(GetCurrentProcessId()) + "-";
    const DWORD start = GetTickCount();
    for (int attempt = 0; attempt < FolderNameAttempts; attempt++) {
        const std::string folder = base + std::to_string((start + attempt) & 0xFFFF);
        if (CreateDirectoryA(folder.c_str(), nullptr))
            return folder;
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            return "";
    }
    return "";
}

const char* SkipBlanks(const char* text) {
    while (*text == ' ' || *text == '\t')
        ++text;
    return text;
}

// The next quoted argument; false when there is none.
bool NextQuoted(const char*& text, std::string& argument) {
    text = SkipBlanks(text);
    if (*text != '"')
        return false;
    const char* close = ++text;
    while (*close && *close != '"')
        ++close;
    if (*close != '"')
        return false;
    argument.assign(text, close);
    text = close + 1;
    return true;
}

}  // namespace

bool StartFinishingCopy(const std::string& selfPath, const std::vector<std::string>& folders) {
    TFileFacts selfFacts;
    if (!ReadFileFacts(selfPath, selfFacts))
        return false;
    const std::string folder = CreatePrivateFolder();
    if (folder.empty())
        return false;
    SECURITY_ATTRIBUTES inherited = {sizeof(inherited), nullptr, TRUE};
    // Opened while it is empty; the system removes it when the last handle goes.
    TScopedHandle folderHandle(CreateFileA(
        folder.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    if (!folderHandle.Valid()) {
        RemoveDirectoryA(folder.c_str());
        return false;
    }
    const std::string copyPath = folder + "\\" + UninstallerName;
    if (!CopyFileA(selfPath.c_str(), copyPath.c_str(), TRUE))  // a new file, or nothing
        return false;  // the folder goes with its handle
    TScopedHandle copy(CreateFileA(copyPath.c_str(), GENERIC_READ | DELETE, FILE_SHARE_READ,
                                   &inherited, OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    if (!copy.Valid()) {
        DeleteFileA(copyPath.c_str());
        return false;
    }
    // The copy, held now against writers, is exactly the running program.
    TFileFacts copyFacts;
    if (!ReadFileFacts(reinterpret_cast<Platform::FileHandle>(copy.Get()), copyFacts) ||
        copyFacts != selfFacts)
        return false;
    // The folder's handle after the copy's, so that the copy's file goes first when the copy
    // ends and its handles close.
    HANDLE laterFolderHandle = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), folderHandle.Get(), GetCurrentProcess(),
                         &laterFolderHandle, 0, TRUE, DUPLICATE_SAME_ACCESS))
        return false;
    folderHandle.Reset(laterFolderHandle);
    // The copy waits on this process through an inherited handle, for as long as it runs (its
    // last message may stay open for hours): a process id could by then name another process.
    HANDLE selfHandle = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &selfHandle,
                         SYNCHRONIZE, TRUE, 0))
        return false;
    const TScopedHandle inheritedSelf(selfHandle);

    std::string commandLine = "\"" + copyPath + "\" " + FinishArgument + " " +
                              std::to_string(reinterpret_cast<uintptr_t>(selfHandle)) + " \"" +
                              selfPath + "\"";
    for (const std::string& later : folders)
        commandLine += " \"" + later + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    char windowsFolder[MAX_PATH] = {};
    GetWindowsDirectoryA(windowsFolder, sizeof(windowsFolder));  // not a folder to be removed
    const bool started = CreateProcessA(copyPath.c_str(), &commandLine[0], nullptr, nullptr, TRUE,
                                        0, nullptr, windowsFolder, &startup, &process) != 0;
    // Closing our handles leaves the copy's inherited ones: the file and its folder go when the
    // copy ends (or now, when it never started).
    if (!started)
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

int FinishRemoval(const char* arguments) {
    const char* text = SkipBlanks(arguments);
    char* end = nullptr;
    const unsigned long long handleValue = std::strtoull(text, &end, 10);
    text = end;
    std::string file;
    if (handleValue == 0 || !NextQuoted(text, file) || file.empty())
        return 1;
    std::vector<std::string> folders;
    std::string folder;
    while (NextQuoted(text, folder)) {
        if (!folder.empty())
            folders.push_back(folder);
    }
    // The uninstaller's handle, inherited: nothing is removed before it has ended, however long
    // it runs, nor when the number is no handle to wait on.
    const TScopedHandle uninstaller(reinterpret_cast<HANDLE>(static_cast<uintptr_t>(handleValue)));
    if (WaitForSingleObject(uninstaller.Get(), INFINITE) != WAIT_OBJECT_0)
        return 1;
    // The system may need a moment after the process has ended to let go of its file.
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (DeleteFileA(file.c_str()) ||
            GetFileAttributesA(file.c_str()) == INVALID_FILE_ATTRIBUTES)
            break;
        Sleep(100);
    }
    for (const std::string& later : folders)
        RemoveDirectoryA(later.c_str());  // only when empty: the user's files keep it
    // This copy's own folder goes with the copy's file when the system closes the copy's
    // handles; where it closes the folder's first, it is still there and empty then, and goes
    // at the next start.
    char self[MAX_PATH + 1] = {};
    const DWORD length = GetModuleFileNameA(nullptr, self, sizeof(self));
    if (length > 0 && length < sizeof(self)) {
        std::string ownFolder(self);
        const size_t cut = ownFolder.find_last_of('\\');
        if (cut != std::string::npos && cut > 3) {
            ownFolder.erase(cut);
            MoveFileExA(ownFolder.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
        }
    }
    return 0;
}
