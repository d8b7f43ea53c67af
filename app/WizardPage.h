#pragma once
// What every wizard page shares: the answers to the sheet's navigation notifications (one
// table, one row per page), the exit confirmation, reading an edit box, the browse buttons'
// icons, and the install session that the page's record carries. UI thread only.

#include <windows.h>

#include <commctrl.h>
#include <prsht.h>

#include <string>

class TInstallSession;

// The session of a page's record (its page parameter), which WM_INITDIALOG's lParam points to:
// kept with the page window and returned. Every page that uses the session calls it first.
TInstallSession& AttachSession(HWND page, LPARAM initParam);
// The session that AttachSession kept with the page.
TInstallSession& SessionOf(HWND page);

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
