#include "WelcomePage.h"

#include "WizardFrame.h"

INT_PTR CALLBACK WelcomePageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            return TRUE;  // the template holds everything the page shows
        case WM_NOTIFY:
            switch (reinterpret_cast<const NMHDR*>(lParam)->code) {
                case PSN_SETACTIVE:
                    SetWizardButtons(page, PSWIZB_NEXT);  // there is nothing to go back to
                    return AnswerNotification(page, 0);
                case PSN_KILLACTIVE:
                case PSN_RESET:
                    return AnswerNotification(page, 0);
            }
            break;
    }
    // Not handled; in particular PSN_QUERYCANCEL: nothing has been chosen yet, so Cancel
    // needs no confirmation here.
    return FALSE;
}
