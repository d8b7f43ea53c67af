#include "ProgressPage.h"

#include <memory>

#include "ExtractionWorker.h"
#include "InstallSession.h"
#include "Messages.h"
#include "ProductTexts.h"
#include "Registry_win32.h"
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
    session.FilesWorker = std::make_unique<TProcessFilesThread>(page, session);
    if (!session.FilesWorker->FolderFailed)
        return 0;
    session.InstallFinished = true;
    session.LaunchSettings = false;
    MessageBoxA(page, FolderFailedText, ErrorCaption, MB_OK | MB_ICONWARNING);
    return IDD_FOLDER_PAGE;
}

}  // namespace

// The records of this install: the folder as the user gave it, and what the extraction made.
TInstallRecords InstallRecordsOf(const TInstallSession& session) {
    TInstallRecords records;
    records.ProductKey = ProductKey;
    records.TargetFolder = session.TargetFolder;
    records.InstallFolder = session.InstallFolder;
    records.ProgramPath = session.ScreenSaverPath;
    records.UninstallKey = UninstallKey;
    records.DisplayName = UninstallDisplayName;
    records.UninstallerName = UninstallerName;
    records.Publisher = UninstallPublisher;
    records.DisplayVersion = UninstallDisplayVersion;
    // Every entry of the payload, the screen saver in the Windows folder included, in KB.
    records.EstimatedSizeKb =
        static_cast<uint32_t>((session.Payload.UnpackedTotal() + 1023) / 1024);
    records.QuietUninstallSwitch = QuietRemoveSwitch;
    return records;
}

// The record of what this run wrote, with what an earlier installation recorded and this one
// did not write again: the uninstaller removes what it names and only while it is unchanged.
void RecordInstalledItems(const TInstallSession& session) {
    TInstallLog earlier;
    if (!ReadInstallLog(ProductKey, earlier))
        earlier = TInstallLog();
    WriteInstallLog(ProductKey, MergeInstallLogs(session.InstalledItems, earlier));
}

namespace {

// Runs while the extraction thread waits in its send.
void OnExtractionDone(HWND page, LPARAM result) {
    TInstallSession& session = SessionOf(page);
    if (result != 0) {
        session.LaunchSettings = false;
        MessageBoxA(page, FilesFailedText, ErrorCaption, MB_OK | MB_ICONWARNING);
    }
    WriteInstallRecords(InstallRecordsOf(session));
    RecordInstalledItems(session);
    SetStatus(page, ShortcutsStatus);
    if (session.CreateShortcuts)
        session.ShortcutsWorker = std::make_unique<TProcessShortsThread>(
            page, session.GroupFolder, session.ScreenSaverPath, session);
    else
        SendMessageA(page, WM_SHORTCUTS_DONE, 0, 0);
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
            RecordInstalledItems(SessionOf(page));  // again, with the shortcut and its folders
            SessionOf(page).InstallFinished = true;
            EnterFinishState(page);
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
    if (session.FilesWorker) {
        session.FilesWorker->StopAndWait();
        // An extraction that was stopped is no install to hand to the screen-saver installer.
        if (session.FilesWorker->ExtractionStopped)
            session.LaunchSettings = false;
    }
    ReleaseWorkers(session);
}
