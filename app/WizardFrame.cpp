#include "WizardFrame.h"

#include <cassert>
#include <cstddef>

#include "CommonControls_win32.h"
#include "FolderPage.h"
#include "GroupPage.h"
#include "LicencePage.h"
#include "ModuleInstance.h"
#include "ProductTexts.h"
#include "ProgressPage.h"
#include "WelcomePage.h"
#include "resource.h"

namespace {

// The sheet and its pages use the first version of both records: the sheet reads only the
// fields up to the callback, and walks the page array by each record's own size, so the records
// must lie exactly that far apart.
constexpr size_t SheetHeaderV1Size =
    offsetof(PROPSHEETHEADERA, pfnCallback) + sizeof(PROPSHEETHEADERA::pfnCallback);
constexpr size_t PageRecordV1Size =
    offsetof(PROPSHEETPAGEA, pcRefParent) + sizeof(PROPSHEETPAGEA::pcRefParent);
static_assert(sizeof(PROPSHEETPAGEA_V1) == PageRecordV1Size);
#if defined(__i386__) || defined(_M_IX86)
// The release is a 32-bit program: both records are 40 bytes there.
static_assert(SheetHeaderV1Size == 40, "first-version sheet header is 40 bytes on 32-bit");
static_assert(sizeof(PROPSHEETPAGEA_V1) == 40, "first-version page record is 40 bytes on 32-bit");
#endif

// How Cancel is met on a page.
enum class TCancelRule {
    EndsAtOnce,  // nothing chosen yet, or only the licence read: no question
    AsksFirst,   // "Are you sure you want to exit?"
};

struct TPageDescription {
    int TemplateId;
    DLGPROC PageProc;
    DWORD Buttons;  // enabled when the page becomes active
    TCancelRule Cancel;
};

// Sheet order: the page index is the position here.
const TPageDescription WizardPages[WizardPageCount] = {
    {IDD_WELCOME_PAGE, WelcomePageProc, PSWIZB_NEXT, TCancelRule::EndsAtOnce},
    {IDD_LICENCE_PAGE, LicencePageProc, PSWIZB_BACK | PSWIZB_NEXT, TCancelRule::EndsAtOnce},
    {IDD_FOLDER_PAGE, FolderPageProc, PSWIZB_BACK | PSWIZB_NEXT, TCancelRule::AsksFirst},
    {IDD_GROUP_PAGE, GroupPageProc, PSWIZB_BACK | PSWIZB_NEXT, TCancelRule::AsksFirst},
    // Only Next, shown as Close once the install has finished.
    {IDD_PROGRESS_PAGE, ProgressPageProc, PSWIZB_NEXT, TCancelRule::AsksFirst},
};

const TPageDescription* FindPage(int templateId) {
    for (const TPageDescription& description : WizardPages) {
        if (description.TemplateId == templateId)
            return &description;
    }
    return nullptr;
}

}  // namespace

void InitPageRecord(PROPSHEETPAGEA_V1& page, int templateId, DLGPROC pageProc) {
    page = {};
    page.dwSize = sizeof(PROPSHEETPAGEA_V1);
    page.dwFlags = PSP_USEICONID;
    page.hInstance = ModuleInstance;
    page.pszTemplate = MAKEINTRESOURCEA(templateId);
    page.pszIcon = "MAINICON";
    page.pszTitle = nullptr;
    page.pfnDlgProc = pageProc;
    page.lParam = 0;
}

void RunWizardSheet(HWND hostWindow) {
    PROPSHEETPAGEA_V1 pages[WizardPageCount];
    for (int i = 0; i < WizardPageCount; ++i)
        InitPageRecord(pages[i], WizardPages[i].TemplateId, WizardPages[i].PageProc);

    PROPSHEETHEADERA header = {};
    header.dwSize = SheetHeaderV1Size;
    header.dwFlags =
        PSH_PROPTITLE | PSH_USEICONID | PSH_PROPSHEETPAGE | PSH_WIZARD | PSH_NOAPPLYNOW;
    header.hwndParent = hostWindow;
    header.hInstance = ModuleInstance;
    header.pszIcon = "MAINICON";
    header.pszCaption = WizardCaption;
    header.nPages = WizardPageCount;
    header.nStartPage = 0;
    // PROPSHEETPAGEA_V1 is the leading part of PROPSHEETPAGEA; each record's dwSize says so.
    header.ppsp = reinterpret_cast<LPCPROPSHEETPAGEA>(pages);
    header.pfnCallback = nullptr;
    assert(header.dwFlags == 0xAD);

    // The result tells only how the wizard ended, which the exit road does not need.
    SystemPropertySheetA(&header);
}

bool ConfirmExit(HWND page) {
    const int answer =
        MessageBoxA(page, ExitQuestion, SetupCaption, MB_OKCANCEL | MB_ICONQUESTION | MB_TASKMODAL);
    return answer != IDCANCEL;
}

std::string ReadDlgText(HWND page, int controlId) {
    char text[261] = {};
    GetDlgItemTextA(page, controlId, text, sizeof(text));
    return std::string(text);  // up to the first zero byte
}

void SetWizardButtons(HWND page, DWORD buttons) {
    SendMessageA(GetParent(page), PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(buttons));
}

UINT NotificationCode(LPARAM notification) {
    return reinterpret_cast<const NMHDR*>(notification)->code;
}

INT_PTR AnswerNavigation(HWND page, int templateId, LPARAM notification) {
    const TPageDescription* description = FindPage(templateId);
    assert(description);  // every page procedure names its own template
    if (!description)
        return FALSE;
    switch (NotificationCode(notification)) {
        case PSN_SETACTIVE:
            SetWizardButtons(page, description->Buttons);
            return AnswerNotification(page, 0);
        case PSN_KILLACTIVE:
        case PSN_RESET:
            return AnswerNotification(page, 0);
        case PSN_QUERYCANCEL:
            if (description->Cancel == TCancelRule::AsksFirst)
                return AnswerQueryCancel(page);
            break;
    }
    return FALSE;
}

INT_PTR AnswerNotification(HWND page, LONG_PTR answer) {
    SetWindowLongPtrA(page, DWLP_MSGRESULT, answer);
    return TRUE;
}

INT_PTR AnswerQueryCancel(HWND page) {
    const LONG_PTR keepOpen = ConfirmExit(page) ? 0 : 1;
    SetWindowLongPtrA(page, DWLP_MSGRESULT, keepOpen);
    return keepOpen;
}

void SetBrowseButtonIcon(HWND page, int buttonId, int iconId) {
    HANDLE icon = LoadImageA(ModuleInstance, MAKEINTRESOURCEA(iconId), IMAGE_ICON, 16, 16,
                             LR_LOADMAP3DCOLORS);
    SendDlgItemMessageA(page, buttonId, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
}
