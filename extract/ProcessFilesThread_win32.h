#pragma once
// The extraction worker of the progress page. Its construction (UI thread) creates the
// destination folder chain and starts a thread that extracts the payload with the installer's
// target policy: the screen saver file into the Windows folder, everything else into the
// destination folder, and a question before a same-or-newer file is replaced. The thread
// reports to the owner window with WM_EXTRACT_PROGRESS and, once, WM_EXTRACT_DONE, both sent
// (so it waits until each is handled). Destruction (UI thread) waits for the thread. The worker
// is the host of its extraction run: the run asks it for targets and tells it about entries.

#include <windows.h>

#include <cstdint>
#include <string>

#include "ExtractHost.h"

class TProcessFilesThread : public TExtractHost {
public:
    TProcessFilesThread(HWND ownerWindow, const std::string& folder);
    ~TProcessFilesThread() override;
    TProcessFilesThread(const TProcessFilesThread&) = delete;
    TProcessFilesThread& operator=(const TProcessFilesThread&) = delete;

    // 1 when the destination folder chain could not be created; no thread runs then.
    uint32_t FolderFailed = 0;

    // The target policy and the progress rule, as the host of the run.
    void OnGetTargetPath(const std::string& entryName, std::string& target) override;
    void OnEntryStarted(const std::string& entryName, const TArcFileHeader& header) override;
    void OnEntryFinished(const std::string& entryName, TExtractResult result) override;
    void OnProgress(int32_t done, int32_t total) override;
    void ResolveTarget(const std::string& entryName, std::string& target);

private:
    static DWORD WINAPI ThreadProc(LPVOID worker);
    void Execute();
    // WM_EXTRACT_PROGRESS with the percentage of the payload done: the entries finished
    // before, and `doneInEntry` bytes of the current one.
    void SendPercent(int32_t doneInEntry);

    int32_t EntrySize = 0;   // unpacked size of the entry being produced
    int32_t DoneBefore = 0;  // sum of the entries finished before it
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
