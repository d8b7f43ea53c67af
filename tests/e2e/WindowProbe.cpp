/*
 * Finds another process's top-level windows by enumerating every top-level window and keeping the
 * visible ones that process owns. It then tells wizard sheets from message boxes by their dialog
 * class and the control IDs they hold. Texts, page handles and page indexes are all read through
 * SendWithin, so every cross-process question has the same scaled time limit. A window that does
 * not answer gives an empty string, nullptr or -1 instead of blocking. ChildrenOf gives the tests
 * a snapshot of a window's direct controls.
 */
#include "WindowProbe.h"

#include <commctrl.h>
#include <prsht.h>

#include "TimeScale.h"

namespace {

// How long another process may take to answer one message (the folder browser walks the
// shell's folders before it answers a new selection).
UINT AnswerTimeLimitMs() {
    // With a time scale of 3, for example, each message may take 15000 ms.
    constexpr UINT BaseLimitMs = 5000;
    return BaseLimitMs * TimeScale();
}
constexpr int WizardNextButton = 0x3024;
constexpr int WizardFinishButton = 0x3025;
constexpr int MessageBoxTextId = 0xFFFF;

struct TWindowSearch {
    DWORD ProcessId;
    std::vector<HWND> Found;
};

// Returns TRUE for every window so that EnumWindows visits all top-level windows; the search state
// arrives through the LPARAM.
BOOL CALLBACK CollectVisibleWindow(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<TWindowSearch*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search->ProcessId && IsWindowVisible(window))
        search->Found.push_back(window);
    return TRUE;
}

BOOL CALLBACK CollectChild(HWND window, LPARAM context) {
    reinterpret_cast<std::vector<HWND>*>(context)->push_back(window);
    return TRUE;
}

bool IsDialogWindow(HWND window) {
    return ClassNameOf(window) == "#32770";
}

bool IsWizard(HWND window) {
    return IsDialogWindow(window) &&
           (GetDlgItem(window, WizardNextButton) || GetDlgItem(window, WizardFinishButton));
}

}  // namespace

bool SendWithin(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD_PTR* result) {
    DWORD_PTR ignored = 0;
    // SMTO_ABORTIFHUNG makes the call return without waiting when the system already considers the
    // receiver hung. A null result pointer is redirected to a local, so callers that only need
    // success can pass nullptr.
    return SendMessageTimeoutA(window, message, wParam, lParam, SMTO_ABORTIFHUNG,
                               AnswerTimeLimitMs(), result ? result : &ignored) != 0;
}

std::vector<HWND> VisibleWindowsOf(DWORD processId) {
    TWindowSearch search{processId, {}};
    EnumWindows(CollectVisibleWindow, reinterpret_cast<LPARAM>(&search));
    return search.Found;
}

HWND FindWizardOf(DWORD processId) {
    // Windows come in the order EnumWindows gives them, so when several wizards are shown the
    // first one enumerated wins.
    for (HWND window : VisibleWindowsOf(processId))
        if (IsWizard(window))
            return window;
    return nullptr;
}

HWND FindMessageBoxOf(DWORD processId) {
    for (HWND window : VisibleWindowsOf(processId))
        if (IsDialogWindow(window) && !IsWizard(window) && GetDlgItem(window, MessageBoxTextId))
            return window;
    return nullptr;
}

std::string ClassNameOf(HWND window) {
    char name[256] = {};
    GetClassNameA(window, name, sizeof(name));
    return name;
}

std::string TextOf(HWND window) {
    DWORD_PTR length = 0;
    if (!SendWithin(window, WM_GETTEXTLENGTH, 0, 0, &length))
        return "";
    // One extra character leaves room for the terminating null that WM_GETTEXT writes; a text of 5
    // characters gets a 6-byte buffer.
    std::string text(length + 1, '\0');
    DWORD_PTR copied = 0;
    if (!SendWithin(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                    &copied))
        return "";
    // WM_GETTEXT answers with the number of characters copied, not counting the null, so an answer
    // of 5 keeps "abcde". An answer as large as the buffer is clamped so the null position is
    // dropped.
    text.resize(copied < text.size() ? copied : text.size() - 1);
    return text;
}

std::vector<TWindowInfo> ChildrenOf(HWND parent) {
    std::vector<HWND> windows;
    EnumChildWindows(parent, CollectChild, reinterpret_cast<LPARAM>(&windows));
    std::vector<TWindowInfo> children;
    for (HWND window : windows) {
        if (GetParent(window) != parent)
            continue;  // only direct children: a page's controls, not the page's own children
        children.push_back({window, GetDlgCtrlID(window), ClassNameOf(window), TextOf(window),
                            IsWindowVisible(window) != 0, IsWindowEnabled(window) != 0});
    }
    return children;
}

HWND CurrentPageOf(HWND sheet) {
    DWORD_PTR page = 0;
    if (!SendWithin(sheet, PSM_GETCURRENTPAGEHWND, 0, 0, &page))
        return nullptr;
    return reinterpret_cast<HWND>(page);
}

int CurrentPageIndexOf(HWND sheet) {
    HWND page = CurrentPageOf(sheet);
    DWORD_PTR index = 0;
    if (!page || !SendWithin(sheet, PSM_HWNDTOINDEX, reinterpret_cast<WPARAM>(page), 0, &index))
        return -1;
    // PSM_HWNDTOINDEX answers -1 for an unknown page; converting through LONG_PTR keeps that sign
    // instead of producing a huge unsigned value.
    return static_cast<int>(static_cast<LONG_PTR>(index));
}

// Only CR and LF are turned into escapes, so multi-line window texts print on one line in
// messages.
std::string Quoted(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '\r')
            quoted += "\\r";
        else if (c == '\n')
            quoted += "\\n";
        else
            quoted += c;
    }
    return quoted + "\"";
}
