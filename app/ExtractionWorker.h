#pragma once
// The extraction worker of the progress page, and the host of its extraction run. Its
// construction (UI thread) creates the destination folder chain and starts a thread that
// extracts the payload with the installer's target policy (TargetPolicy.h): the screen saver
// into the Windows folder, everything else into the destination folder, and a question before
// a same-or-newer file is replaced. The thread reports to the owner window with
// WM_EXTRACT_PROGRESS and, once, WM_EXTRACT_DONE, both sent (so it waits until each is
// handled). Destruction (UI thread) waits for the thread.
//
// Install state (the session it is given): construction writes InstallFolder and adds the
// folders it created to InstalledItems; the thread writes OverwriteMode and the screen saver's
// path (SetScreenSaverPath) and adds each file it wrote to InstalledItems, all before it sends
// WM_EXTRACT_DONE.

#include <atomic>
#include <cstdint>
#include <string>

#include "ExtractHost.h"
#include "InstallSession.h"
#include "TargetPolicy.h"
#include "WorkerThread.h"

class TProcessFilesThread final : public TWorkerThread, public TExtractHost {
public:
    // Installs into the session's TargetFolder.
    TProcessFilesThread(HWND ownerWindow, TInstallSession& session);
    ~TProcessFilesThread() override { Join(); }

    // True when the destination folder chain could not be created; no thread runs then.
    bool FolderFailed = false;
    // Set by the thread when a stop request ended the extraction; read once it has ended.
    bool ExtractionStopped = false;

    // As the host of the run: the target policy and the progress rule.
    void OnGetTargetPath(const std::string& entryName, std::string& target) override;
    void OnEntryStarted(const std::string& entryName, const TArcFileHeader& header) override;
    void OnEntryFinished(const std::string& entryName, TExtractResult result) override;
    void OnProgress(int64_t done, int64_t total) override;
    bool StopRequested() override;

    // From any thread: the extraction stops at its next buffer, dropping the file it was
    // writing (the file it would replace stays as it was), and the thread ends.
    void RequestStop() { FStopRequested.store(true); }
    // UI thread: RequestStop, then the wait until the thread has ended.
    void StopAndWait() {
        RequestStop();
        Join();
    }

private:
    void Execute() override;
    // WM_EXTRACT_PROGRESS with the percentage of the payload done: the entries finished
    // before, and `doneInEntry` bytes of the current one.
    void SendPercent(int32_t doneInEntry);

    int32_t FTotal = 0;       // unpacked size of the whole payload
    int32_t FEntrySize = 0;   // unpacked size of the entry being produced
    int32_t FDoneBefore = 0;  // sum of the entries finished before it
    TInstallSession& FSession;
    std::string FFolder;
    std::string FTarget;          // where the current entry goes; empty: not written
    bool FEntryProduced = false;  // its bytes were produced (a folder entry has none)
    std::atomic<bool> FStopRequested{false};
    uint32_t FTestDelay = 0;  // milliseconds of sleep at each buffer; test builds only
};

// value * 100 / total in 32-bit integers, both divided by 100 first when value is large;
// 0 for a zero total, 100 when value exceeds total.
int32_t PercentOf(int32_t value, int32_t total);


// The Windows folder, when its drive reports free space; empty otherwise.
std::string UsableWindowsFolder();
// The target policy's file probe: what lies at `target` against the installer's time stamp; a
// file whose time cannot be read counts as older. `context` is not used.
TExistingFile ProbeTarget(void* context, const std::string& target);

// Where a payload entry goes, for the target policy: the screen saver to the usable Windows
// folder, everything into `folder`. The caller sets the probe, the question and the context.
TTargetRequest PayloadTargetRequest(const std::string& entryName, const std::string& folder);

// Adds `path`, just put in place by the install, to the session's InstalledItems with its size
// and CRC-32 as they are now: what the uninstaller may remove as long as it stays so. Nothing
// when the file cannot be read.
void RecordWrittenFile(TInstallSession& session, const std::string& path);
