#pragma once
// The extraction worker of the progress page: a thread around the install engine's extraction.
// Its construction (UI thread) has the engine create the destination folder chain and starts a
// thread that extracts the payload (TInstallEngine::ExtractPayload), asking the overwrite
// question with a message box owned by the page; each entry and answer goes to the session's
// log. The thread reports to the owner window with
// WM_EXTRACT_PROGRESS and, once, WM_EXTRACT_DONE, both sent (so it waits until each is
// handled). Destruction (UI thread) waits for the thread.

#include <atomic>
#include <cstdint>
#include <string>

#include "InstallEngine.h"
#include "InstallSession.h"
#include "SetupLog.h"
#include "WorkerThread.h"

class TProcessFilesThread final : public TWorkerThread, public TInstallListener {
public:
    // Installs into the session's TargetFolder.
    TProcessFilesThread(HWND ownerWindow, TInstallSession& session);
    ~TProcessFilesThread() override { Join(); }

    // True when the destination folder chain could not be created; no thread runs then.
    bool FolderFailed = false;

    // As the engine's listener, on the extraction thread.
    bool AskOverwrite(const std::string& entryName) override;
    void OnPercent(int32_t percent) override;
    bool StopRequested() override;
    void OnEntryDone(const TEntryOutcome& entry) override { FEntries.Entry(entry); }
    void OnPayloadMessage(const std::string& text) override {
        FSession.Log.Line({"Payload: ", text});
    }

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

    TInstallSession& FSession;
    TEntryLog FEntries{FSession.Log};
    std::atomic<bool> FStopRequested{false};
    uint32_t FTestDelay = 0;  // milliseconds of sleep at each buffer; test builds only
};
