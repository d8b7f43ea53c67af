#include "ProgressPage.h"

#include <memory>

#include "DecimalText.h"
#include "ExtractionWorker.h"
#include "InstallSession.h"
#include "Messages.h"
#include "ProductTexts.h"
#include "SetupLog.h"
#include "ShortcutsWorker.h"
#include "WizardPage.h"
#include "resource.h"

namespace {

void SetStatus(HWND page, const char* text) {
    SetDlgItemTextA(page, IDC_STATUS_TEXT, text);
}

// Activation starts the install; the answer is 0 (show this page) or the destination page's
// template when its folder cannot be made.
LONG_PTR StartInstall(HWND page) {
    TInstallSession& session = SessionOf(page);
    if (session.FilesWorker && !session.InstallFinished)
        return 0;  // an install is already running: the extraction allows one run at a time
    SendDlgItemMessageA(page, IDC_PROGRESS_BAR, PBM_SETPOS, 0, 0);
    SendDlgItemMessageA(page, IDC_PROGRESS_BAR, PBM_SETSTEP, 1, 0);
    session.LaunchSettings = true;
    // Held until the install has finished: leaving the page releases the workers, and a worker
    // must never be released while its thread may be waiting on this page.
    session.InstallFinished = false;
    session.FilesWorker.reset();  // a worker from a refused folder has no thread
    session.Log.Line({"Destination: ", session.TargetFolder});
    session.Log.Line({"Start-menu group: ", session.CreateShortcuts
                                                ? std::string_view(session.GroupFolder)
                                                : std::string_view("none")});
    session.FilesWorker = std::make_unique<TProcessFilesThread>(page, session);
    if (!session.FilesWorker->FolderFailed)
        return 0;
    // The folders of the chain that were made before it failed.
    LogRollback(session.Log, session.Engine.Rollback());
    session.InstallFinished = true;
    session.LaunchSettings = false;
    MessageBoxA(page, FolderFailedText, ErrorCaption, MB_OK | MB_ICONWARNING);
    return IDD_FOLDER_PAGE;
}

}  // namespace

namespace {

// Runs while the extraction thread waits in its send.
void OnExtractionDone(HWND page, LPARAM result) {
    TInstallSession& session = SessionOf(page);
    if (result != 0) {
        session.Log.Line({"FAILED: error(s) encountered while creating files (code ",
                          DecimalText(static_cast<uint32_t>(result)), ")"});
        session.LaunchSettings = false;
        MessageBoxA(page, FilesFailedText, ErrorCaption, MB_OK | MB_ICONWARNING);
    }
    LogRecords(session.Log, session, session.Engine.WriteRecords());
    SetStatus(page, ShortcutsStatus);
    if (session.CreateShortcuts)
        session.ShortcutsWorker = std::make_unique<TProcessShortsThread>(
            page, session.GroupFolder, session.ScreenSaverPath, session);
    else
        SendMessageA(page, WM_SHORTCUTS_DONE, 0, 0);
}

// The last step done: the install stands (the record of what it wrote, then what it moved aside
// deleted), and the page shows it finished.
void CommitInstall(HWND page) {
    TInstallSession& session = SessionOf(page);
    const bool committed = session.Engine.Commit();
    LogCommit(session.Log, committed);
    if (!committed) {
        // An install that cannot be recorded is one nothing could remove: it is undone.
        LogRollback(session.Log, session.Engine.Rollback());
        session.LaunchSettings = false;
        MessageBoxA(page, FilesFailedText, ErrorCaption, MB_OK | MB_ICONWARNING);
    } else if (!session.ReplacedAtRestart.empty()) {
        // Files in use: one message names them all. The computer is never restarted for them.
        LogRestartReplacements(session.Log, session);
        std::string text = ReplacedAtRestartText;
        for (const std::string& path : session.ReplacedAtRestart)
            text += "\n" + path;
        MessageBoxA(page, text.c_str(), SetupCaption, MB_OK | MB_ICONINFORMATION);
    }
    session.InstallFinished = true;
    EnterFinishState(page);
}

void ReleaseWorkers(TInstallSession& session) {
    session.FilesWorker.reset();
    session.ShortcutsWorker.reset();
}

}  // namespace

void EnterFinishState(HWND page) {
    SetStatus(page, FinishedStatus);
    ShowWindow(GetDlgItem(page, IDC_FINISHED_TEXT), SW_SHOW);
    HWND sheet = GetParent(page);
    SendMessageA(sheet, PSM_CANCELTOCLOSE, 0, 0);
    SendMessageA(sheet, PSM_SETFINISHTEXTA, 0, reinterpret_cast<LPARAM>(FinishButtonText));
    SessionOf(page).InstallFinished = true;
}

INT_PTR CALLBACK ProgressPageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            AttachSession(page, lParam);
            return TRUE;
        case WM_EXTRACT_PROGRESS:
            SendDlgItemMessageA(page, IDC_PROGRESS_BAR, PBM_SETPOS, lParam, 0);
            return FALSE;
        case WM_EXTRACT_DONE:
            OnExtractionDone(page, lParam);
            return FALSE;
        case WM_SHORTCUTS_DONE:
            CommitInstall(page);
            return FALSE;
        case WM_NOTIFY:
            switch (NotificationCode(lParam)) {
                case PSN_SETACTIVE:
                    AnswerNavigation(page, IDD_PROGRESS_PAGE, lParam);  // the buttons
                    return AnswerNotification(page, StartInstall(page));
                case PSN_KILLACTIVE:
                    if (!SessionOf(page).InstallFinished)
                        return AnswerNotification(page, 1);
                    ReleaseWorkers(SessionOf(page));
                    break;
            }
            return AnswerNavigation(page, IDD_PROGRESS_PAGE, lParam);
    }
    return FALSE;
}

void StopUnfinishedInstall(TInstallSession& session) {
    if (session.InstallFinished)
        return;
    if (session.FilesWorker)
        session.FilesWorker->StopAndWait();
    ReleaseWorkers(session);
    // What the install changed so far is undone; nothing is handed to the screen-saver
    // installer then.
    session.Log.Line({"The installation was cancelled"});
    if (session.Engine.HasChanges())
        LogRollback(session.Log, session.Engine.Rollback());
    session.LaunchSettings = false;
}
