#include "GroupPage.h"

#include <shlobj.h>

#include "FolderBrowser_win32.h"
#include "InstallSession.h"
#include "PathChecks.h"
#include "Paths.h"
#include "ProductTexts.h"
#include "Shortcuts_win32.h"
#include "WizardPage.h"
#include "resource.h"

namespace {

constexpr LONG_PTR StayOnPage = -1;

bool StartsWithFolder(const std::string& path, const std::string& folder) {
    return !folder.empty() && path.size() > folder.size() && IsSlash(path[folder.size()]) &&
           CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, path.c_str(),
                          static_cast<int>(folder.size()), folder.c_str(),
                          static_cast<int>(folder.size())) == CSTR_EQUAL;
}

// The group as the edit box shows it: the chosen folder below the Programs folder. The dialog
// is rooted at the user's Programs folder while ProgramsFolder may be the all-users one, so the
// folder that really leads the path is cut off; by length only when neither does.
std::string GroupNameOf(const std::string& groupFolder, const std::string& programsFolder) {
    char userPrograms[MAX_PATH] = {};
    SHGetSpecialFolderPathA(nullptr, userPrograms, CSIDL_PROGRAMS, FALSE);
    for (const std::string& root : {programsFolder, std::string(userPrograms)}) {
        if (StartsWithFolder(groupFolder, root))
            return groupFolder.substr(root.size() + 1, 260);
    }
    const size_t dropped = programsFolder.size() + 1;
    return groupFolder.size() > dropped ? groupFolder.substr(dropped, 260) : std::string();
}

void EnableGroupControls(HWND page, bool enable) {
    EnableWindow(GetDlgItem(page, IDC_GROUP_EDIT), enable);
    EnableWindow(GetDlgItem(page, IDC_GROUP_BROWSE), enable);
}

void Browse(HWND page) {
    std::string chosen;
    if (!BrowseForFolder(page, GroupBrowseTitle, chosen, true, BrowseFileSystemFoldersOnly))
        return;
    TInstallSession& session = SessionOf(page);
    session.GroupFolder = chosen + ProductFolderSuffix;
    session.GroupName = GroupNameOf(session.GroupFolder, session.ProgramsFolder);
    SetDlgItemTextA(page, IDC_GROUP_EDIT, session.GroupName.c_str());
}

// The message for a refused group; null when the group passes.
const char* RefusalOf(TPathProblem problem) {
    switch (problem) {
        case TPathProblem::None:
            return nullptr;
        case TPathProblem::Empty:
            return GroupEmpty;
        case TPathProblem::EmptyPart:
            return FolderEmptyPart;
        case TPathProblem::BadCharacter:
            return FolderBadCharacter;
        case TPathProblem::NameEnd:
            return FolderNameEnd;
        case TPathProblem::DeviceName:
            return FolderDeviceName;
        default:  // a drive, a leading backslash, "." or "..": the folder would lie elsewhere
            return GroupNotBelowPrograms;
    }
}

// The answer to Next: 0 goes on to the progress page, -1 stays. The group's folder and the
// shortcut are made, recorded and later removed as named, so only a folder below the Programs
// folder whose names the system keeps as typed passes. Without shortcuts it is not used.
LONG_PTR CheckGroupAtNext(HWND page) {
    if (!SessionOf(page).CreateShortcuts)
        return 0;
    const char* refusal = RefusalOf(CheckGroupName(ReadDlgText(page, IDC_GROUP_EDIT)));
    if (!refusal)
        return 0;
    MessageBoxA(page, refusal, SetupCaption, MB_OK | MB_ICONWARNING);
    return StayOnPage;
}

}  // namespace

INT_PTR CALLBACK GroupPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            AttachSession(page, lParam).ProgramsFolder = GetProgramsFolder();
            CheckDlgButton(page, IDC_NO_SHORTCUTS_CHECK, BST_UNCHECKED);
            SetDlgItemTextA(page, IDC_GROUP_EDIT, ProposedGroup);
            SetBrowseButtonIcon(page, IDC_GROUP_BROWSE, IDI_GROUP_BROWSE);
            return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDC_GROUP_BROWSE:
                    Browse(page);
                    break;
                case IDC_NO_SHORTCUTS_CHECK: {
                    bool& create = SessionOf(page).CreateShortcuts;
                    create = IsDlgButtonChecked(page, IDC_NO_SHORTCUTS_CHECK) == 0;
                    EnableGroupControls(page, create);
                    break;
                }
            }
            return FALSE;
        case WM_NOTIFY:
            if (NotificationCode(lParam) == PSN_WIZNEXT) {
                const LONG_PTR answer = CheckGroupAtNext(page);
                if (answer == 0)
                    return FALSE;
                return AnswerNotification(page, answer);
            }
            if (NotificationCode(lParam) == PSN_KILLACTIVE)
                SessionOf(page).GroupFolder =
                    GetProgramsFolder() + "\\" + ReadDlgText(page, IDC_GROUP_EDIT);
            return AnswerNavigation(page, IDD_GROUP_PAGE, lParam);
    }
    return FALSE;
}
