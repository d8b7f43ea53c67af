#include "FolderPage.h"

#include "WizardFrame.h"

// Answers the sheet's navigation: Back and Next enabled, Cancel confirmed. Filling the edit
// box, Browse and the folder checks at Next are not written yet.
INT_PTR CALLBACK FolderPageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            return TRUE;
        case WM_NOTIFY:
            switch (reinterpret_cast<const NMHDR*>(lParam)->code) {
                case PSN_SETACTIVE:
                    SetWizardButtons(page, PSWIZB_BACK | PSWIZB_NEXT);
                    return AnswerNotification(page, 0);
                case PSN_KILLACTIVE:
                case PSN_RESET:
                    return AnswerNotification(page, 0);
                case PSN_QUERYCANCEL:
                    return AnswerQueryCancel(page);
            }
            break;
    }
    return FALSE;
}
