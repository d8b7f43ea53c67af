#include "ProgressPage.h"

#include "InstallSession.h"
#include "WizardFrame.h"

// Answers the sheet's navigation: Next only, the page is held until the install has finished,
// Cancel confirmed. Starting the install and the workers' messages are not written yet.
INT_PTR CALLBACK ProgressPageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            return TRUE;
        case WM_NOTIFY:
            switch (reinterpret_cast<const NMHDR*>(lParam)->code) {
                case PSN_SETACTIVE:
                    SetWizardButtons(page, PSWIZB_NEXT);
                    return AnswerNotification(page, 0);
                case PSN_KILLACTIVE:
                    return AnswerNotification(page, InstallFinished ? 0 : 1);
                case PSN_RESET:
                    return AnswerNotification(page, 0);
                case PSN_QUERYCANCEL:
                    return AnswerQueryCancel(page);
            }
            break;
    }
    return FALSE;
}
