#include "ExtractionWorker.h"

#include "Messages.h"
#include "Paths.h"
#include "ProductTexts.h"
#include "TestHooks.h"

TProcessFilesThread::TProcessFilesThread(HWND ownerWindow, TInstallSession& session)
    : TWorkerThread(ownerWindow), FSession(session) {
#ifdef LT_TEST_HOOKS
    // The end-to-end scenarios slow the extraction down to exit the wizard in the middle of a
    // file: LT_TEST_EXTRACTION_DELAY holds the milliseconds each buffer waits.
    FTestDelay = TestHookNumber("LT_TEST_EXTRACTION_DELAY", 10000);
#endif
    if (!session.Engine.CreateDestination()) {
        session.Log.Line({"FAILED: the folder ", session.TargetFolder, " cannot be created"});
        FolderFailed = true;
        return;
    }
    session.Log.Line({"Install folder: ", session.InstallFolder});
    // Without a thread the page would wait for WM_EXTRACT_DONE for ever.
    if (!Start())
        Report(WM_EXTRACT_DONE, ResultNoMemory);
}

void TProcessFilesThread::Execute() {
    Report(WM_EXTRACT_DONE, FSession.Engine.ExtractPayload(*this));
}

// "The same or newer file exists...", owned by the progress page, captioned with the entry's
// file name. Asked on the extraction thread, which waits for the answer.
bool TProcessFilesThread::AskOverwrite(const std::string& entryName) {
    const std::string caption = OverwriteCaptionPrefix + NameOfPath(entryName);
    const bool replace = MessageBoxA(OwnerWindow(), OverwriteQuestion, caption.c_str(),
                                     MB_YESNO | MB_ICONWARNING) == IDYES;
    FEntries.Answer(entryName, replace);
    return replace;
}

void TProcessFilesThread::OnPercent(int32_t percent) {
    Report(WM_EXTRACT_PROGRESS, percent);
}

bool TProcessFilesThread::StopRequested() {
    if (FTestDelay != 0)
        Sleep(FTestDelay);
    return FStopRequested.load();
}
