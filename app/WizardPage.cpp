/*
 * Gives every wizard page its shared plumbing: AttachSession takes the install session pointer
 * from the page record's lParam at WM_INITDIALOG and keeps it in the page's DWLP_USER slot, and
 * SessionOf reads it back afterwards. Navigation notifications are answered from the page's row of
 * WizardPages, found by template id. Each answer goes through DWLP_MSGRESULT, because a dialog
 * procedure's return value only says whether it handled the message.
 */
#include "WizardPage.h"

#include <cassert>

#include "InstallSession.h"
#include "ModuleInstance.h"
#include "ProductTexts.h"
#include "WizardPages.h"
#include "resource.h"

TInstallSession& AttachSession(HWND page, LPARAM initParam) {
    const auto* record = reinterpret_cast<const PROPSHEETPAGEA*>(initParam);
    assert(record && record->lParam);  // the sheet hands every page its record
    // SessionOf reads this slot later, so a page that skips AttachSession fails its assert there.
    SetWindowLongPtrA(page, DWLP_USER, record->lParam);
    return *reinterpret_cast<TInstallSession*>(record->lParam);
}

TInstallSession& SessionOf(HWND page) {
    auto* session = reinterpret_cast<TInstallSession*>(GetWindowLongPtrA(page, DWLP_USER));
    assert(session);  // kept by the page's WM_INITDIALOG
    return *session;
}

bool ConfirmExit(HWND page) {
    const int answer =
        MessageBoxA(page, ExitQuestion, SetupCaption, MB_OKCANCEL | MB_ICONQUESTION | MB_TASKMODAL);
    return answer != IDCANCEL;
}

std::string ReadDlgText(HWND page, int controlId) {
    // 261 bytes hold 260 characters plus the terminating zero, and longer text comes back cut off.
    // A failed read leaves the string empty, since the buffer starts zeroed.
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
    const TWizardPage* row = FindWizardPage(templateId);
    assert(row);  // every page procedure names its own template
    if (!row)
        return FALSE;
    switch (NotificationCode(notification)) {
        case PSN_SETACTIVE:
            SetWizardButtons(page, row->Buttons);
            return AnswerNotification(page, 0);
        case PSN_KILLACTIVE:
        case PSN_RESET:
            return AnswerNotification(page, 0);
        case PSN_QUERYCANCEL:
            if (row->Cancel == TCancelRule::AsksFirst)
                return AnswerQueryCancel(page);
            break;
    }
    return FALSE;
}

INT_PTR AnswerNotification(HWND page, LONG_PTR answer) {
    // The sheet takes the answer from this slot, not from the return value.
    SetWindowLongPtrA(page, DWLP_MSGRESULT, answer);
    return TRUE;
}

INT_PTR AnswerQueryCancel(HWND page) {
    // If the user answers Cancel, keepOpen is 1 and the sheet stays open; if the user answers OK,
    // it is 0.
    const LONG_PTR keepOpen = ConfirmExit(page) ? 0 : 1;
    SetWindowLongPtrA(page, DWLP_MSGRESULT, keepOpen);
    return keepOpen;
}

void SetBrowseButtonIcon(HWND page, int buttonId, int iconId) {
    HANDLE icon = LoadImageA(ModuleInstance, MAKEINTRESOURCEA(iconId), IMAGE_ICON, 16, 16,
                             LR_LOADMAP3DCOLORS);
    SendDlgItemMessageA(page, buttonId, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
}
