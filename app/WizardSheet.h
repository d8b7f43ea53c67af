#pragma once
// The wizard itself: a property sheet in wizard mode with the five pages, in order, each
// record carrying the install session as its page parameter. UI thread only.

#include <windows.h>

#include <commctrl.h>
#include <prsht.h>

class TInstallSession;

// Fills one page record of the first version of the layout (PSP_USEICONID, "MAINICON"); its
// page parameter is `session`.
void InitPageRecord(PROPSHEETPAGEA_V1& page,
                    int templateId,
                    DLGPROC pageProc,
                    TInstallSession& session);

// Builds the sheet with the five pages, parented to the host window, and runs it until the
// user finishes or cancels.
void RunWizardSheet(HWND hostWindow, TInstallSession& session);
