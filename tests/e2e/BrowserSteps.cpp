/*
 * Script steps that drive a folder browser dialog shown by another process: expect-browser checks
 * its static texts, browse-choose selects a path and presses OK, and browse-cancel presses Cancel.
 * The dialog is found by enumerating top-level windows for a visible dialog-class window of
 * another process that has a tree view child. The dialog's messages take pointers into its own
 * address space. So the path and the tree item query are copied into memory allocated in that
 * process, the message is sent, and the results are read back. Each wait goes through Eventually
 * with a check that returns an empty string once it is satisfied.
 */
#include "BrowserSteps.h"

#include <commctrl.h>
#include <shlobj.h>

#include "WindowProbe.h"

namespace {

// Carries the caller's process id into FindBrowserWindow, and the match back out, through
// EnumWindows' LPARAM.
struct TBrowserSearch {
    DWORD OwnProcess;
    HWND Found;
};

BOOL CALLBACK FindBrowserWindow(HWND window, LPARAM lParam) {
    auto* search = reinterpret_cast<TBrowserSearch*>(lParam);
    DWORD process = 0;
    // Windows of this process are skipped, so the test's own dialogs are never taken for the
    // browser. Returning FALSE on a match stops the enumeration at the first one.
    GetWindowThreadProcessId(window, &process);
    if (process == search->OwnProcess || !IsWindowVisible(window) ||
        ClassNameOf(window) != "#32770")
        return TRUE;
    for (const TWindowInfo& child : ChildrenOf(window)) {
        if (child.ClassName == "SysTreeView32") {
            search->Found = window;
            return FALSE;
        }
    }
    return TRUE;
}

// The open folder browser of another process, or nullptr.
HWND FindBrowser() {
    TBrowserSearch search = {GetCurrentProcessId(), nullptr};
    EnumWindows(FindBrowserWindow, reinterpret_cast<LPARAM>(&search));
    return search.Found;
}

HWND WaitForBrowser() {
    HWND browser = nullptr;
    Eventually([&]() -> std::string {
        browser = FindBrowser();
        return browser ? "" : "no folder browser is open";
    });
    return browser;
}

// Fails at once if the button is missing, hidden or disabled. PostMessage avoids blocking on the
// dialog while it closes; the step then waits until the window is gone or hidden.
void PressAndWaitClosed(HWND browser, int buttonId, const char* name) {
    HWND button = GetDlgItem(browser, buttonId);
    if (!button || !IsWindowVisible(button))
        Fail(std::string("the folder browser has no ") + name + " button");
    if (!IsWindowEnabled(button))
        Fail(std::string("the folder browser's ") + name + " button is disabled");
    PostMessageA(button, BM_CLICK, 0, 0);
    Eventually([&]() -> std::string {
        return IsWindow(browser) && IsWindowVisible(browser) ? "the folder browser did not close"
                                                             : "";
    });
}

// The text of the tree's selected item, read inside the browsing process.
std::string SelectedItemText(HWND tree, HANDLE process) {
    DWORD_PTR item = 0;
    if (!SendWithin(tree, TVM_GETNEXTITEM, TVGN_CARET, 0, &item) || !item)
        return "";
    // The item and its text buffer live in one block in the browsing process, so pszText can point
    // into it.
    struct TRemote {
        TVITEMA Item;
        char Text[MAX_PATH];
    };
    auto* remote = static_cast<TRemote*>(
        VirtualAllocEx(process, nullptr, sizeof(TRemote), MEM_COMMIT, PAGE_READWRITE));
    if (!remote)
        return "";
    TRemote local = {};
    local.Item.mask = TVIF_TEXT;
    local.Item.hItem = reinterpret_cast<HTREEITEM>(item);
    // Only the address is computed here; remote is never dereferenced in this process.
    local.Item.pszText = remote->Text;
    local.Item.cchTextMax = MAX_PATH;
    std::string text;
    if (WriteProcessMemory(process, remote, &local, sizeof(local), nullptr) &&
        SendWithin(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&remote->Item), nullptr) &&
        ReadProcessMemory(process, remote, &local, sizeof(local), nullptr)) {
        // Forces a terminator in case the text filled the buffer.
        local.Text[MAX_PATH - 1] = '\0';
        text = local.Text;
    }
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    return text;
}

// expect-browser | TITLE
void ExpectBrowser(const TStep& step) {
    const std::string& title = Field(step, 0);
    Eventually([&]() -> std::string {
        HWND browser = FindBrowser();
        if (!browser)
            return "no folder browser is open";
        std::string seen;
        for (const TWindowInfo& child : ChildrenOf(browser)) {
            if (child.ClassName == "Static" && child.Visible) {
                if (child.Text == title)
                    return "";
                seen += " " + Quoted(child.Text);
            }
        }
        return "the folder browser does not show " + Quoted(title) + "; its texts:" + seen;
    });
}

// browse-choose | PATH   (%NAME% in PATH: the environment variable, as in the prefix)
void BrowseChoose(const TStep& step) {
    char expanded[MAX_PATH] = {};
    const DWORD length = ExpandEnvironmentStringsA(Field(step, 0).c_str(), expanded, MAX_PATH);
    // The returned length counts the terminator, so a value above MAX_PATH means the buffer was
    // too small.
    if (length == 0 || length > MAX_PATH)
        Fail("cannot expand " + Quoted(Field(step, 0)));
    const std::string path = expanded;
    HWND browser = WaitForBrowser();
    DWORD processId = 0;
    GetWindowThreadProcessId(browser, &processId);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE |
                                     PROCESS_QUERY_INFORMATION,
                                 FALSE, processId);
    if (!process)
        Fail("cannot reach the browsing process, error " + std::to_string(GetLastError()));
    void* remotePath =
        VirtualAllocEx(process, nullptr, path.size() + 1, MEM_COMMIT, PAGE_READWRITE);
    const bool written = remotePath && WriteProcessMemory(process, remotePath, path.c_str(),
                                                          path.size() + 1, nullptr);
    // With wParam TRUE, the dialog reads lParam as a path string, which must be in its own memory.
    const bool sent = written && SendWithin(browser, BFFM_SETSELECTIONA, TRUE,
                                            reinterpret_cast<LPARAM>(remotePath), nullptr);
    HWND tree = nullptr;
    for (const TWindowInfo& child : ChildrenOf(browser))
        if (child.ClassName == "SysTreeView32")
            tree = child.Window;
    // The tree's selection names the folder's last part once the dialog has walked to it.
    const size_t lastSlash = path.find_last_of("\\/");
    // For example, C:\Games\Lunar gives Lunar, which is compared case-insensitively with the
    // selected item's text.
    const std::string lastPart = lastSlash == std::string::npos ? path : path.substr(lastSlash + 1);
    std::string selected;
    if (sent) {
        Eventually([&]() -> std::string {
            selected = SelectedItemText(tree, process);
            return Lower(selected) == Lower(lastPart)
                       ? ""
                       : "the folder browser selects " + Quoted(selected) + ", not " +
                             Quoted(lastPart);
        });
    }
    // Cleanup comes before the check on sent, so the remote buffer and the handle are released
    // whether or not the hand-over worked.
    if (remotePath)
        VirtualFreeEx(process, remotePath, 0, MEM_RELEASE);
    CloseHandle(process);
    if (!sent)
        Fail("cannot hand the path " + Quoted(path) + " to the folder browser");
    PressAndWaitClosed(browser, IDOK, "OK");
}

// browse-cancel
void BrowseCancel(const TStep&) {
    PressAndWaitClosed(WaitForBrowser(), IDCANCEL, "Cancel");
}

}  // namespace

void AddBrowserSteps(TStepHandlers& handlers) {
    handlers["expect-browser"] = ExpectBrowser;
    handlers["browse-choose"] = BrowseChoose;
    handlers["browse-cancel"] = BrowseCancel;
}
