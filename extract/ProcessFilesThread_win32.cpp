/*
 * Runs the payload extraction on a worker thread and decides where each entry goes. The
 * constructor, on the caller's thread, creates the destination folder chain and only then starts
 * the thread, passing `this`. ThreadProc hands control to Execute, which builds a TExtractRun with
 * this object as its host. The run then calls OnGetTargetPath, OnEntryStarted, OnProgress and
 * OnEntryFinished for each entry, and those callbacks turn byte counts into percentages for the
 * owner window. EntrySize, DoneBefore and OverwriteMode are touched only from the worker thread
 * once it starts.
 */
#include "ProcessFilesThread_win32.h"

#include <memory>

#include "ArchiveReader.h"
#include "ExtractRun.h"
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

// Dividing both by 100 once value passes 10000 keeps value * 100 within 32 bits; for example 25000
// of 50000 becomes 250 of 500, giving 50.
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

// Compares the file's last write time with the installer's stamp, read as local time and turned to
// UTC; if GetFileTime fails the file counts as older and is replaced without a question.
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
    // MakeFolderChain may rewrite path, so InstallFolder holds the form it actually created; on
    // failure ThreadHandle stays null and the destructor has nothing to wait for.
    if (!MakeFolderChain(path, existingPart)) {
        FolderFailed = 1;
        return;
    }
    InstallFolder = path;
    // Started last, so every member is set before the thread can read this object.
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

// The inner block destroys the run before WM_EXTRACT_DONE is sent; SendMessageA blocks the thread
// until the owner handles the result, which travels in lParam.
void TProcessFilesThread::Execute() {
    TExtractResult result;
    {
        // The run and its 1 MB window live only while the thread extracts.
        auto run = std::make_unique<TExtractRun>(*this);
        result = run->ExtractArchive();
    }
    SendMessageA(OwnerWindow, WM_EXTRACT_DONE, 0, result);
}

void TProcessFilesThread::OnGetTargetPath(const std::string& entryName, std::string& target) {
    ResolveTarget(entryName, target);
}

void TProcessFilesThread::OnEntryStarted(const std::string&, const TArcFileHeader& header) {
    EntrySize = header.UnpackedSize;
}

// The end of an entry moves the bar to it, so the bar reaches 100 with the last entry even
// though the decoder reports only every 4 KB.
void TProcessFilesThread::OnEntryFinished(const std::string&, TExtractResult) {
    // Entries of size zero add nothing. For entries of 3000 and 7000 bytes, 3500 bytes into the
    // second gives 6500 of 10000, or 65; finishing it gives 100.
    if (EntrySize <= 0)
        return;
    DoneBefore += EntrySize;
    EntrySize = 0;
    SendPercent(0);
}

// done counts bytes within the current entry only, so DoneBefore supplies the earlier entries.
void TProcessFilesThread::OnProgress(int32_t done, int32_t) {
    SendPercent(done);
}

void TProcessFilesThread::SendPercent(int32_t doneInEntry) {
    SendMessageA(OwnerWindow, WM_EXTRACT_PROGRESS, 0,
                 PercentOf(DoneBefore + doneInEntry, TotalUnpackedSize));
}

void TProcessFilesThread::ResolveTarget(const std::string& entryName, std::string& target) {
    std::string dir = Folder;
    // Any name containing ".scr" goes to the Windows folder when that folder's drive reports free
    // space; otherwise it goes to Folder like the rest.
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
        // NameOfPath drops the entry's folder parts, so every file lands directly in dir.
        target = dir + NameOfPath(entryName);
        HANDLE probe = CreateFileA(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (probe != INVALID_HANDLE_VALUE) {
            if (IsSameOrNewer(probe)) {
                // OverwriteMode 0 means not yet asked; the one answer (1 yes, 2 no) then holds for
                // every later same-or-newer file.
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
    // Called with the final target, which is empty when the file is skipped.
    if (IsScreenSaverEntry(entryName))
        SetScreenSaverPath(target);
}
