#include "WelcomePage.h"

#include "WizardPage.h"
#include "resource.h"

INT_PTR CALLBACK WelcomePageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            AttachSession(page, lParam);  // as every page; the template holds what it shows
            return TRUE;
        case WM_NOTIFY:
            // Only Next (there is nothing to go back to); Cancel ends at once, since nothing
            // has been chosen yet.
            return AnswerNavigation(page, IDD_WELCOME_PAGE, lParam);
    }
    return FALSE;
}
