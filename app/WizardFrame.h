#pragma once
// The wizard: a property sheet in wizard mode with five pages, and what the pages share: the
// answers to the sheet's navigation notifications (one table, one row per page), the exit
// confirmation, reading an edit box. UI thread only.

#include <windows.h>

#include <commctrl.h>
#include <prsht.h>

#include <string>

constexpr int WizardPageCount = 5;

// Fills one page record of the first version of the layout (PSP_USEICONID, "MAINICON").
void InitPageRecord(PROPSHEETPAGEA_V1& page, int templateId, DLGPROC pageProc);

// Builds the sheet with the five pages, parented to the host window, and runs it until the
// user finishes or cancels.
void RunWizardSheet(HWND hostWindow);

// "Are you sure you want to exit?": true unless the user answers Cancel (or Escape).
bool ConfirmExit(HWND page);

// The text of an edit box, at most 260 characters.
std::string ReadDlgText(HWND page, int controlId);

// Enables the sheet's Back and Next buttons (PSWIZB_BACK, PSWIZB_NEXT) from a page.
void SetWizardButtons(HWND page, DWORD buttons);

// The answers every page gives alike, from the page's row of the wizard's table (the page is
// named by its template): PSN_SETACTIVE enables the row's buttons and answers 0; PSN_KILLACTIVE
// and PSN_RESET answer 0; PSN_QUERYCANCEL asks ConfirmExit on the pages whose row says so and
// is left unhandled on the others, as is every other notification. A page handles what it does
// on top of this first, and hands the rest here from its WM_NOTIFY.
INT_PTR AnswerNavigation(HWND page, int templateId, LPARAM notification);

// The code of the notification that a WM_NOTIFY's lParam points to.
UINT NotificationCode(LPARAM notification);

// Stores a notification answer in the page's result slot; returns TRUE for the page procedure.
INT_PTR AnswerNotification(HWND page, LONG_PTR answer);

// Answers PSN_QUERYCANCEL with the exit confirmation: 0 lets the wizard end, 1 keeps it.
INT_PTR AnswerQueryCancel(HWND page);

// Puts a 16x16 icon resource on a page's browse button (a button that shows an icon, not text).
void SetBrowseButtonIcon(HWND page, int buttonId, int iconId);
