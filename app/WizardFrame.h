#pragma once
// The wizard: a property sheet in wizard mode with five pages, and what the pages share (the
// button and answer helpers, the exit confirmation, reading an edit box). UI thread only.

#include <windows.h>

#include <commctrl.h>
#include <prsht.h>

#include <string>

constexpr int WizardPageCount = 5;
constexpr char WizardCaption[] = "Lunar Tapestry installation";
constexpr char SetupCaption[] = "Lunar Tapestry Setup";  // the wizard's questions and warnings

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

// Stores a notification answer in the page's result slot; returns TRUE for the page procedure.
INT_PTR AnswerNotification(HWND page, LONG_PTR answer);

// Answers PSN_QUERYCANCEL with the exit confirmation: 0 lets the wizard end, 1 keeps it.
INT_PTR AnswerQueryCancel(HWND page);

// Puts a 16x16 icon resource on a page's browse button (a button that shows an icon, not text).
void SetBrowseButtonIcon(HWND page, int buttonId, int iconId);
