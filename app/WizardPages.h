#pragma once
// The wizard's pages, one row each in sheet order (the page index is the row's position): the
// dialog template, the page procedure, the buttons enabled when the page becomes active, and how
// Cancel is met there. The sheet builds its page records from it and every page answers the
// navigation notifications by its row. UI thread only.

#include <windows.h>

#include <commctrl.h>
#include <prsht.h>

#include <cstddef>
#include <iterator>

#include "FolderPage.h"
#include "GroupPage.h"
#include "LicencePage.h"
#include "ProgressPage.h"
#include "WelcomePage.h"
#include "resource.h"

// How Cancel is met on a page.
enum class TCancelRule {
    EndsAtOnce,  // nothing chosen yet, or only the licence read: no question
    AsksFirst,   // "Are you sure you want to exit?"
};

struct TWizardPage {
    int TemplateId;
    DLGPROC PageProc;
    DWORD Buttons;  // enabled when the page becomes active
    TCancelRule Cancel;
};

inline constexpr TWizardPage WizardPages[] = {
    {IDD_WELCOME_PAGE, WelcomePageProc, PSWIZB_NEXT, TCancelRule::EndsAtOnce},
    {IDD_LICENCE_PAGE, LicencePageProc, PSWIZB_BACK | PSWIZB_NEXT, TCancelRule::EndsAtOnce},
    {IDD_FOLDER_PAGE, FolderPageProc, PSWIZB_BACK | PSWIZB_NEXT, TCancelRule::AsksFirst},
    {IDD_GROUP_PAGE, GroupPageProc, PSWIZB_BACK | PSWIZB_NEXT, TCancelRule::AsksFirst},
    // Only Next, shown as Close once the install has finished.
    {IDD_PROGRESS_PAGE, ProgressPageProc, PSWIZB_NEXT, TCancelRule::AsksFirst},
};
inline constexpr size_t WizardPageCount = std::size(WizardPages);

// The row of the page made from `templateId`; null when no page is.
inline const TWizardPage* FindWizardPage(int templateId) {
    for (const TWizardPage& page : WizardPages) {
        if (page.TemplateId == templateId)
            return &page;
    }
    return nullptr;
}
