#include "ProcessFilesThread_win32.h"

#include <memory>

#include "ArchiveReader.h"
#include "ExtractContext.h"
#include "ExtractDriver.h"
#include "InstallSession.h"
#include "Messages.h"
#include "Paths.h"
#include "PayloadInfo.h"

namespace {

constexpr char OverwriteQuestion[] =
    "The same or newer file exists. Do you wish to overwrite it and following files?";

bool IsScreenSaverEntry(const std::string& entryName) {
    return entryName.find(".scr") != std::string::npos;
}

// The Windows folder, when its drive reports free space; empty otherwise.
std::string UsableWindowsFolder() {
    char buffer[MAX_PATH + 1];
    if (GetWindowsDirectoryA(buffer, sizeof(buffer)) == 0)
        return std::string();
    std::string folder(buffer);
    return DriveFreeSpace(folder) != 0 ? folder : std::string();
}

}  // namespace

int32_t PercentOf(int32_t value, int32_t total) {
    if (value > 10000) {
        value /= 100;
        total /= 100;
    }
    if (total == 0)
        return 0;
    if (value > total)
        return 100;
    return value * 100 / total;
}

bool IsSameOrNewer(HANDLE file) {
    FILETIME localStamp, stamp, created, accessed, written;
    DosDateTimeToFileTime(InstallTimeStamp.DosDate, InstallTimeStamp.DosTime, &localStamp);
    LocalFileTimeToFileTime(&localStamp, &stamp);
    if (!GetFileTime(file, &created, &accessed, &written))
        return false;
    return CompareFileTime(&written, &stamp) >= 0;
}

TProcessFilesThread::TProcessFilesThread(HWND ownerWindow, const std::string& folder)
    : OwnerWindow(ownerWindow), Folder(folder) {
    std::string path = folder;
    std::string existingPart;
    if (!MakeFolderChain(path, existingPart)) {
        FolderFailed = 1;
        return;
    }
    InstallFolder = path;
    ThreadHandle = CreateThread(nullptr, 0, ThreadProc, this, 0, &ThreadId);
}

TProcessFilesThread::~TProcessFilesThread() {
    if (ThreadHandle) {
        WaitForSingleObject(ThreadHandle, INFINITE);
        CloseHandle(ThreadHandle);
    }
}

DWORD WINAPI TProcessFilesThread::ThreadProc(LPVOID worker) {
    static_cast<TProcessFilesThread*>(worker)->Execute();
    return 0;
}

void TProcessFilesThread::Execute() {
    BuildCrcTable();
    auto archive = std::make_unique<TMyResourceStream>();
    auto output = std::make_unique<TMyFileStream>();
    ArchiveStream = archive.get();
    OutputStream = output.get();
    OnProgress = [this](int32_t done, int32_t total) { HandleProgress(done, total); };
    OnGetTargetPath = [this](const std::string& entryName, std::string& target) {
        ResolveTarget(entryName, target);
    };

    ExtractArchive();
    // The driver reports each entry's start and the decoder its way through, but nothing
    // reports the end of the last entry: without this the bar would stop short of 100.
    if (EntrySize > 0)
        HandleProgress(EntrySize, EntrySize);
    SendMessageA(OwnerWindow, WM_EXTRACT_DONE, 0, ExtractResult);

    OnProgress = nullptr;
    OnGetTargetPath = nullptr;
    OutputStream = nullptr;
    output.reset();
    ArchiveStream = nullptr;
    archive.reset();
    FreeDecoderBuffers();
}

void TProcessFilesThread::HandleProgress(int32_t done, int32_t total) {
    // An entry's first report starts it: counting by the entry rather than by a change of its
    // size keeps two entries of the same size from being counted as one.
    if (EntryStarting || total != EntrySize) {
        DoneBefore += EntrySize;
        EntrySize = total;
        EntryStarting = false;
    }
    SendMessageA(OwnerWindow, WM_EXTRACT_PROGRESS, 0,
                 PercentOf(DoneBefore + done, TotalUnpackedSize));
}

void TProcessFilesThread::ResolveTarget(const std::string& entryName, std::string& target) {
    EntryStarting = true;
    std::string dir = Folder;
    if (IsScreenSaverEntry(entryName)) {
        std::string windowsFolder = UsableWindowsFolder();
        if (!windowsFolder.empty())
            dir = windowsFolder;
    }
    if (dir.empty()) {
        // No folder at all would put the file at the root of the current drive.
        target.clear();
    } else {
        if (!IsSlash(dir.back()))
            dir += '\\';
        target = dir + NameOfPath(entryName);
        HANDLE probe = CreateFileA(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (probe != INVALID_HANDLE_VALUE) {
            if (IsSameOrNewer(probe)) {
                if (OverwriteMode == 0) {
                    std::string caption = "creating: " + NameOfPath(entryName);
                    int answer = MessageBoxA(OwnerWindow, OverwriteQuestion, caption.c_str(),
                                             MB_YESNO | MB_ICONWARNING);
                    OverwriteMode = answer == IDYES ? 1 : 2;
                }
                if (OverwriteMode == 2)
                    target.clear();
            }
            CloseHandle(probe);
        }
    }
    if (IsScreenSaverEntry(entryName))
        SetScreenSaverPath(target);
}
