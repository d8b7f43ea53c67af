#pragma once
// The extraction worker of the progress page. Its construction (UI thread) creates the
// destination folder chain and starts a thread that extracts the payload with the installer's
// target policy: the screen saver file into the Windows folder, everything else into the
// destination folder, and a question before a same-or-newer file is replaced. The thread
// reports to the owner window with WM_EXTRACT_PROGRESS and, once, WM_EXTRACT_DONE, both sent
// (so it waits until each is handled). Destruction (UI thread) waits for the thread.

#include <windows.h>

#include <cstdint>
#include <string>

class TProcessFilesThread {
public:
    TProcessFilesThread(HWND ownerWindow, const std::string& folder);
    ~TProcessFilesThread();
    TProcessFilesThread(const TProcessFilesThread&) = delete;
    TProcessFilesThread& operator=(const TProcessFilesThread&) = delete;

    // 1 when the destination folder chain could not be created; no thread runs then.
    uint32_t FolderFailed = 0;

    // The target policy and the progress rule, bound to the driver's callbacks.
    void HandleProgress(int32_t done, int32_t total);
    void ResolveTarget(const std::string& entryName, std::string& target);

private:
    static DWORD WINAPI ThreadProc(LPVOID worker);
    void Execute();

    int32_t EntrySize = 0;   // Total of the entry being reported
    int32_t DoneBefore = 0;  // sum of the entries reported before it
    bool EntryStarting = false;
    HWND OwnerWindow;
    std::string Folder;
    HANDLE ThreadHandle = nullptr;
    DWORD ThreadId = 0;
};

// value * 100 / total in 32-bit integers, both divided by 100 first when value is large;
// 0 for a zero total, 100 when value exceeds total.
int32_t PercentOf(int32_t value, int32_t total);
// True when the open file was last written at or after the installer's fixed time stamp.
bool IsSameOrNewer(HANDLE file);
