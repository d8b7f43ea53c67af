#pragma once
// Looks at the windows of another process from outside, as a user's eyes would: which top-level
// windows it shows, the wizard sheet and its current page, message boxes, texts and states.
// Texts are read with WM_GETTEXT, which the system carries across processes; every message sent
// to the other process has a time limit, so a hung setup fails the step instead of the driver.

#include <windows.h>

#include <string>
#include <vector>

struct TWindowInfo {
    HWND Window;
    int Id;
    std::string ClassName;
    std::string Text;
    bool Visible;
    bool Enabled;
};

// Visible top-level windows of the process.
std::vector<HWND> VisibleWindowsOf(DWORD processId);
// The wizard sheet ("#32770" with a Next or Finish button), or nullptr.
HWND FindWizardOf(DWORD processId);
// A message box ("#32770" with a text static 0xFFFF and no wizard buttons), or nullptr.
HWND FindMessageBoxOf(DWORD processId);

std::string ClassNameOf(HWND window);
std::string TextOf(HWND window);  // WM_GETTEXT, whole, or "" when the window does not answer
std::vector<TWindowInfo> ChildrenOf(HWND parent);

// The sheet's current page and its index; nullptr / -1 when the sheet does not answer.
HWND CurrentPageOf(HWND sheet);
int CurrentPageIndexOf(HWND sheet);

// Sends a message with a time limit; false when the receiver did not answer in time.
bool SendWithin(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD_PTR* result);

std::string Quoted(const std::string& text);
