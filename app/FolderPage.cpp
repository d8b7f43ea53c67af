/*
 * The destination folder page's dialog procedure and its helpers. On creation the session's
 * TargetFolder is set to the Program Files folder, and the edit box shows it with the product
 * suffix. Browse overwrites TargetFolder with the chosen folder plus that suffix. At Next the edit
 * box text, with backslashes, becomes TargetFolder and is checked: a refusal shows a warning and
 * keeps the page, and a folder off a fixed disk needs a Yes.
 */
#include "FolderPage.h"

#include "DecimalText.h"
#include "Destination.h"
#include "FolderBrowser_win32.h"
#include "InstallSession.h"
#include "PathChecks.h"
#include "Paths.h"
#include "PayloadFiles.h"
#include "ProductTexts.h"
#include "Shortcuts_win32.h"
#include "WizardPage.h"
#include "resource.h"

namespace {

// Returned through AnswerNotification to keep the wizard on this page; 0 lets it move on.
constexpr LONG_PTR StayOnPage = -1;

// The message for a refused folder; empty when the folder passes.
std::string RefusalOf(TPathProblem problem) {
    switch (problem) {
        case TPathProblem::None:
            return std::string();
        case TPathProblem::Empty:  // would put the files at the root of the current drive
            return EmptyFolderRefused;
        case TPathProblem::RootFolder:
            return RootFolderRefused;
        case TPathProblem::NotFullPath:
        case TPathProblem::NotBelowFolder:  // a group's problem; a folder is full or not
            return FolderNotFullPath;
        case TPathProblem::EmptyPart:
            return FolderEmptyPart;
        case TPathProblem::DotPart:
            return FolderDotPart;
        case TPathProblem::BadCharacter:
            return FolderBadCharacter;
        case TPathProblem::NameEnd:
            return FolderNameEnd;
        case TPathProblem::DeviceName:
            return FolderDeviceName;
        case TPathProblem::TooLong:
            // The limit is written as decimal digits between the two halves of the message.
            return FolderTooLongStart + DecimalText(static_cast<uint32_t>(MaxInstallFolderLength)) +
                   FolderTooLongEnd;
    }
    // Reached only for a value outside the listed enumerators, which is refused like a relative
    // path.
    return FolderNotFullPath;
}

void Browse(HWND page) {
    std::string chosen;
    if (!BrowseForFolder(page, FolderBrowseTitle, chosen, false, BrowseFileSystemFoldersOnly))
        return;
    // A trailing slash is dropped so the suffix joins with one separator: "D:\Apps\" becomes
    // "D:\Apps" first.
    if (!chosen.empty() && IsSlash(chosen.back()))
        chosen.pop_back();
    TInstallSession& session = SessionOf(page);
    session.TargetFolder = chosen + ProductFolderSuffix;
    SetDlgItemTextA(page, IDC_FOLDER_EDIT, session.TargetFolder.c_str());
}

// The answer to Next: 0 goes on to the group page, -1 stays.
LONG_PTR CheckFolderAtNext(HWND page) {
    // Installed files, records and the uninstaller all work with full paths written with
    // backslashes: a relative folder would land below setup's current folder.
    std::string& folder = SessionOf(page).TargetFolder;
    // Read again at each Next, so text typed after Browse wins over the browsed choice.
    folder = WithBackslashes(ReadDlgText(page, IDC_FOLDER_EDIT));
    const std::string refusal = RefusalOf(CheckInstallFolder(folder, MaxInstallFolderLength));
    if (!refusal.empty()) {
        MessageBoxA(page, refusal.c_str(), SetupCaption, MB_OK | MB_ICONWARNING);
        return StayOnPage;
    }
    if (IsFixedDiskPath(folder))
        return 0;
    // Any answer other than No accepts the folder.
    if (MessageBoxA(page, NotOnFixedDisk, SetupCaption, MB_YESNO | MB_ICONQUESTION) == IDNO)
        return StayOnPage;
    return 0;
}

}  // namespace

INT_PTR CALLBACK FolderPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            TInstallSession& session = AttachSession(page, lParam);
            // Holds the folder without the suffix until Next reads the edit box.
            session.TargetFolder = GetProgramFilesFolder();
            const std::string proposal = session.TargetFolder + ProductFolderSuffix;
            SetDlgItemTextA(page, IDC_FOLDER_EDIT, proposal.c_str());
            SetBrowseButtonIcon(page, IDC_FOLDER_BROWSE, IDI_FOLDER_BROWSE);
            return TRUE;
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == IDC_FOLDER_BROWSE)
                Browse(page);
            return FALSE;
        case WM_NOTIFY:
            if (NotificationCode(lParam) == PSN_WIZNEXT) {
                const LONG_PTR answer = CheckFolderAtNext(page);
                // FALSE lets the wizard go on; only the refusal is answered.
                if (answer == 0)
                    return FALSE;
                return AnswerNotification(page, answer);
            }
            // Every other notification gets the shared answer for this page.
            return AnswerNavigation(page, IDD_FOLDER_PAGE, lParam);
    }
    return FALSE;
}
