/*
 * Drives the screen saver product and checks what it shows and what it leaves behind.
 * TProductSteps holds the state the steps share: processes started by name, host windows that the
 * saver can draw into as a child, named snapshots of the C: drive and registry, and the dialog
 * last found by expect-dialog, which later dialog steps use. Add binds each keyword to a method of
 * one shared object. Input goes through SendInput as a user's would, pictures come from screen
 * captures, and CPU figures are asked of an outside watcher through files in the run folder.
 */
#include "ProductSteps.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

#include "ScreenCapture.h"
#include "WindowProbe.h"

namespace {

const char SaverWindowClass[] = "LunarTapestrySaver";
// Registered by the first host window's thread; later host windows reuse the class.
const char HostWindowClass[] = "LtE2eHostWindow";

// A window of the driver on a thread of its own, so that it answers the messages another
// process sends it (a child window's creation waits for its parent's thread) while the driver
// sleeps between looks.
class THostWindow {
public:
    // Blocks until the thread has made its window, or until the step time limit passes; Window()
    // is null when creation failed.
    THostWindow(const std::string& name, int width, int height) : FName(name) {
        FWidth = width;
        FHeight = height;
        FReady = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        FThread = CreateThread(nullptr, 0, ThreadProc, this, 0, nullptr);
        if (FThread)
            WaitForSingleObject(FReady, StepTimeLimitMs());
    }
    // Waits for the thread to end before the handles are closed, since the thread reads this
    // object.
    ~THostWindow() {
        Close();
        if (FThread) {
            WaitForSingleObject(FThread, StepTimeLimitMs());
            CloseHandle(FThread);
        }
        if (FReady)
            CloseHandle(FReady);
    }
    THostWindow(const THostWindow&) = delete;
    THostWindow& operator=(const THostWindow&) = delete;

    HWND Window() const { return FWindow; }
    // Posted rather than sent, so the caller never waits on the window's thread; WaitClosed waits
    // for that thread to end.
    void Close() {
        if (FWindow && IsWindow(FWindow))
            PostMessageA(FWindow, WM_CLOSE, 0, 0);
    }
    bool WaitClosed() const {
        return !FThread || WaitForSingleObject(FThread, StepTimeLimitMs()) == WAIT_OBJECT_0;
    }

private:
    // Destroying the window posts WM_QUIT, which ends the thread's message loop and so the thread.
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_DESTROY) {
            PostQuitMessage(0);
            return 0;
        }
        return DefWindowProcA(window, message, wParam, lParam);
    }

    // Runs on the host thread. It registers the class, grows the frame so the client area is
    // exactly FWidth by FHeight, creates the window at 40,40, then signals FReady.
    static DWORD WINAPI ThreadProc(void* parameter) {
        auto* self = static_cast<THostWindow*>(parameter);
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = Proc;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
        windowClass.lpszClassName = HostWindowClass;
        RegisterClassA(&windowClass);  // fails harmlessly for the second window
        RECT frame = {0, 0, self->FWidth, self->FHeight};
        const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE | WS_CLIPCHILDREN;
        AdjustWindowRect(&frame, style, FALSE);
        self->FWindow = CreateWindowExA(0, HostWindowClass, self->FName.c_str(), style, 40, 40,
                                        frame.right - frame.left, frame.bottom - frame.top, nullptr,
                                        nullptr, windowClass.hInstance, nullptr);
        // Signalled before the null check, so the constructor's wait also ends when creation
        // fails.
        SetEvent(self->FReady);
        if (!self->FWindow)
            return 1;
        MSG message;
        // GetMessageA returns 0 on WM_QUIT and -1 on error; both end the loop.
        while (GetMessageA(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        return 0;
    }

    std::string FName;
    int FWidth = 0;
    int FHeight = 0;
    HANDLE FReady = nullptr;
    HANDLE FThread = nullptr;
    HWND FWindow = nullptr;
};

struct TKeyName {
    const char* Name;
    WORD Key;
};
// The only names press-key accepts, compared with the step's lowered field.
const TKeyName KeyNames[] = {{"space", VK_SPACE},
                             {"escape", VK_ESCAPE},
                             {"enter", VK_RETURN},
                             {"shift", VK_SHIFT},
                             {"a", 'A'}};

// Bounding rectangle of all monitors in screen coordinates; left and top may be negative.
RECT VirtualScreen() {
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    return {left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN),
            top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

std::string RectText(const RECT& rect) {
    return std::to_string(rect.left) + "," + std::to_string(rect.top) + " to " +
           std::to_string(rect.right) + "," + std::to_string(rect.bottom);
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

struct TWindowSearch {
    DWORD ProcessId;
    std::vector<HWND> Found;
};

// Enumeration callback: keeps each window of the searched process whose class is the saver's, and
// returns TRUE so the enumeration always goes on.
BOOL CALLBACK CollectSaverWindow(HWND window, LPARAM lParam) {
    auto* search = reinterpret_cast<TWindowSearch*>(lParam);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search->ProcessId && ClassNameOf(window) == SaverWindowClass)
        search->Found.push_back(window);
    return TRUE;
}

// 64-bit FNV-1a hash, so snapshots can compare value data without storing it.
uint64_t Fnv1a(const BYTE* data, DWORD size) {
    uint64_t hash = 1469598103934665603ull;
    for (DWORD i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 1099511628211ull;
    return hash;
}

using TSnapshot = std::map<std::string, std::string>;  // what -> how it is

// Records every file and folder below `folder`, keyed by lowered path. A file's entry holds its
// size and last write time, so a rewrite of the same size still shows as a change. Reparse points
// are recorded but not entered, so a link cannot lead the walk around in a loop.
void SnapshotFolder(const std::string& folder, TSnapshot& snapshot) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    // A folder that cannot be listed adds nothing.
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::string name = found.cFileName;
        if (name == "." || name == "..")
            continue;
        const std::string path = folder + "\\" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            snapshot[Lower(path)] = "folder";
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
                SnapshotFolder(path, snapshot);
        } else {
            const uint64_t size = (uint64_t{found.nFileSizeHigh} << 32) | found.nFileSizeLow;
            const uint64_t written = (uint64_t{found.ftLastWriteTime.dwHighDateTime} << 32) |
                                     found.ftLastWriteTime.dwLowDateTime;
            snapshot[Lower(path)] =
                "file of " + std::to_string(size) + " bytes written at " + std::to_string(written);
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

// Records the key, then each value's type, size and hash, then recurses into the subkeys. Value
// entries put \: before the value name, so a value cannot collide with a subkey of the same name.
void SnapshotKey(HKEY root,
                 const std::string& rootName,
                 const std::string& subKey,
                 TSnapshot& snapshot) {
    HKEY key = nullptr;
    // A key that cannot be opened for reading is left out together with everything below it.
    if (RegOpenKeyExA(root, subKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    const std::string keyPath = rootName + (subKey.empty() ? "" : "\\" + subKey);
    snapshot[Lower(keyPath)] = "key";
    // 64 KiB data buffer; a larger value comes back as ERROR_MORE_DATA and is recorded by its type
    // only.
    std::vector<BYTE> data(1 << 16);
    for (DWORD index = 0;; ++index) {
        char name[16384];
        // Reset on every round, since RegEnumValueA overwrites nameLength and size with the
        // lengths it returned.
        DWORD nameLength = sizeof(name);
        DWORD type = 0;
        DWORD size = static_cast<DWORD>(data.size());
        const LONG status =
            RegEnumValueA(key, index, name, &nameLength, nullptr, &type, data.data(), &size);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        if (status == ERROR_MORE_DATA) {
            snapshot[Lower(keyPath + "\\:" + name)] =
                "a large value of type " + std::to_string(type);
            continue;
        }
        if (status != ERROR_SUCCESS)
            break;
        snapshot[Lower(keyPath + "\\:" + name)] = "value of type " + std::to_string(type) + ", " +
                                                  std::to_string(size) + " bytes, hash " +
                                                  std::to_string(Fnv1a(data.data(), size));
    }
    // Subkey names are gathered before the key is closed; each child is reopened from the root by
    // its full path.
    const std::vector<std::string> children = SubkeyNames(key);
    RegCloseKey(key);
    for (const std::string& child : children)
        SnapshotKey(root, rootName, subKey.empty() ? child : subKey + "\\" + child, snapshot);
}

// Everything a scenario compares: every file and folder on C:, HKLM\Software and all of HKCU.
TSnapshot SnapshotPrefix() {
    TSnapshot snapshot;
    SnapshotFolder("C:", snapshot);
    SnapshotKey(HKEY_LOCAL_MACHINE, "HKLM", "Software", snapshot);
    SnapshotKey(HKEY_CURRENT_USER, "HKCU", "", snapshot);
    return snapshot;
}

// True when `text` matches `pattern`, in which * stands for any run of characters.
bool MatchesPattern(const char* text, const char* pattern) {
    if (*pattern == '\0')
        return *text == '\0';
    // A star either matches nothing more or swallows one more character and tries again; e.g. a*c
    // against abbc succeeds once both b's are swallowed.
    if (*pattern == '*')
        return MatchesPattern(text, pattern + 1) || (*text && MatchesPattern(text + 1, pattern));
    return *text == *pattern && MatchesPattern(text + 1, pattern + 1);
}

// Differences between two snapshots, skipping what lies at or under an excepted path; a path
// with * (any run of characters) skips only what it matches itself.
std::vector<std::string> Differences(const TSnapshot& before,
                                     const TSnapshot& after,
                                     const std::vector<std::string>& excepted) {
    // A path without * excepts itself and everything below it. The prefix test adds a backslash,
    // so hkcu\foo does not except hkcu\foobar. A path with * must match the whole entry.
    auto isExcepted = [&](const std::string& what) {
        for (const std::string& path : excepted)
            if (path.find('*') != std::string::npos
                    ? MatchesPattern(what.c_str(), path.c_str())
                    : what == path || what.rfind(path + "\\", 0) == 0)
                return true;
        return false;
    };
    std::vector<std::string> differences;
    // Entries from before are reported as gone or changed; entries that appear only afterwards are
    // reported as new.
    for (const auto& [what, how] : before) {
        if (isExcepted(what))
            continue;
        const auto now = after.find(what);
        if (now == after.end())
            differences.push_back("gone: " + what + " (" + how + ")");
        else if (now->second != how)
            differences.push_back("changed: " + what + " (" + how + ", now " + now->second + ")");
    }
    for (const auto& [what, how] : after)
        if (!isExcepted(what) && !before.count(what))
            differences.push_back("new: " + what + " (" + how + ")");
    return differences;
}

class TProductSteps {
public:
    TProductSteps(std::string runFolder, TProcessTable processes)
        : FRunFolder(std::move(runFolder)), FProcesses(std::move(processes)) {}

    // Each handler keeps a copy of `self`, so the shared object lives as long as any handler does.
    void Add(TStepHandlers& handlers, const std::shared_ptr<TProductSteps>& self) {
        using TMethod = void (TProductSteps::*)(const TStep&);
        const std::pair<const char*, TMethod> steps[] = {
            {"run", &TProductSteps::Run},
            {"own-window", &TProductSteps::HostWindow},
            {"close-own-window", &TProductSteps::CloseHostWindow},
            {"expect-saver-window", &TProductSteps::ExpectSaverWindow},
            {"expect-animated", &TProductSteps::ExpectAnimated},
            {"capture", &TProductSteps::Capture},
            {"press-key", &TProductSteps::PressKey},
            {"move-mouse", &TProductSteps::MoveMouse},
            {"expect-running", &TProductSteps::ExpectRunning},
            {"measure-cpu", &TProductSteps::MeasureCpu},
            {"expect-dialog", &TProductSteps::ExpectDialog},
            {"set-trackbar", &TProductSteps::SetTrackbar},
            {"expect-trackbar", &TProductSteps::ExpectTrackbar},
            {"click-dialog", &TProductSteps::ClickDialog},
            {"expect-dialog-check", &TProductSteps::ExpectDialogCheck},
            {"expect-dialog-text", &TProductSteps::ExpectDialogText},
            {"expect-registry-number", &TProductSteps::ExpectRegistryNumber},
            {"snapshot-prefix", &TProductSteps::SnapshotPrefixStep},
            {"expect-prefix-as", &TProductSteps::ExpectPrefixAs},
            {"wait-absent", &TProductSteps::WaitAbsent},
        };
        for (const auto& [keyword, method] : steps)
            handlers[keyword] = [self, method](const TStep& step) { (self.get()->*method)(step); };
    }

private:
    // Fails both for an unknown name and for a host whose window was never made.
    THostWindow& Host(const std::string& name) {
        const auto found = FHosts.find(name);
        if (found == FHosts.end() || !found->second->Window())
            Fail("no host window named " + Quoted(name));
        return *found->second;
    }

    // "@HOST" words become the host window's handle.
    std::string Substituted(const std::string& arguments) {
        std::istringstream words(arguments);
        std::string result;
        for (std::string word; words >> word;) {
            // Example: @tv becomes host tv's handle in decimal, and /c:@tv becomes /c: followed by
            // that number. Words are rejoined with single spaces, so extra spacing in the field is
            // lost.
            if (word.size() > 1 && word[0] == '@')
                word = std::to_string(reinterpret_cast<uintptr_t>(Host(word.substr(1)).Window()));
            else if (word.rfind("/c:@", 0) == 0)
                word = "/c:" +
                       std::to_string(reinterpret_cast<uintptr_t>(Host(word.substr(4)).Window()));
            result += (result.empty() ? "" : " ") + word;
        }
        return result;
    }

    // Starts the program with the Windows folder as its current folder and registers its process
    // handle and id under the step's name; the thread handle is closed at once.
    void Run(const TStep& step) {
        const std::string& name = Field(step, 0);
        const std::string& program = Field(step, 1);
        const std::string arguments = Substituted(OptionalField(step, 2, ""));
        // The program is quoted at the head of the command line, so a path with spaces stays one
        // word.
        std::string commandLine =
            "\"" + program + "\"" + (arguments.empty() ? "" : " " + arguments);
        char windowsFolder[MAX_PATH] = {};
        GetWindowsDirectoryA(windowsFolder, sizeof(windowsFolder));
        STARTUPINFOA startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION info = {};
        // CreateProcessA needs a writable command line buffer, which commandLine.data() gives.
        if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                            nullptr, windowsFolder, &startup, &info))
            Fail("cannot start " + Quoted(commandLine) + ", error " +
                 std::to_string(GetLastError()));
        CloseHandle(info.hThread);
        FProcesses.Register(name, info.hProcess, info.dwProcessId);
    }

    void HostWindow(const TStep& step) {
        const std::string& name = Field(step, 0);
        // Host names are unique; a second own-window step with the same name fails.
        if (FHosts.count(name))
            Fail("a host window named " + Quoted(name) + " exists already");
        auto host = std::make_unique<THostWindow>(name, ParseNumber(Field(step, 1)),
                                                  ParseNumber(Field(step, 2)));
        if (!host->Window())
            Fail("cannot make the host window " + Quoted(name));
        FHosts[name] = std::move(host);
    }

    void CloseHostWindow(const TStep& step) {
        THostWindow& host = Host(Field(step, 0));
        host.Close();
        if (!host.WaitClosed())
            Fail("the host window " + Quoted(Field(step, 0)) + " did not close");
    }

    // Retries until exactly one visible saver window of the process covers the expected area. For
    // fullscreen that is the virtual screen. For a host name it is the host's client area in
    // screen coordinates, and the window must also be the host's child.
    void ExpectSaverWindow(const TStep& step) {
        const DWORD processId = FProcesses.Find(Field(step, 0)).second;
        const std::string& where = Field(step, 1);
        Eventually([&]() -> std::string {
            TWindowSearch search{processId, {}};
            if (where == "fullscreen") {
                EnumWindows(CollectSaverWindow, reinterpret_cast<LPARAM>(&search));
            } else {
                EnumChildWindows(Host(where).Window(), CollectSaverWindow,
                                 reinterpret_cast<LPARAM>(&search));
            }
            if (search.Found.size() != 1)
                return std::to_string(search.Found.size()) + " saver windows of " +
                       Quoted(Field(step, 0)) + " are there, not one";
            HWND window = search.Found[0];
            if (!IsWindowVisible(window))
                return "the saver's window is hidden";
            RECT rect = {};
            GetWindowRect(window, &rect);
            RECT expected = VirtualScreen();
            if (where != "fullscreen") {
                HWND host = Host(where).Window();
                if (GetParent(window) != host)
                    return "the saver's window is not a child of " + Quoted(where);
                GetClientRect(host, &expected);
                // Maps the client rectangle's two corners to screen coordinates, to match
                // GetWindowRect's.
                MapWindowPoints(host, nullptr, reinterpret_cast<POINT*>(&expected), 2);
            }
            return SameRect(rect, expected) ? ""
                                            : "the saver's window covers " + RectText(rect) +
                                                  ", not " + RectText(expected);
        });
    }

    // Screen area for captures: the virtual screen, the found dialog's whole window, or a host's
    // client area.
    RECT AreaOf(const std::string& where) {
        if (where == "screen")
            return VirtualScreen();
        if (where == "dialog") {
            RECT rect = {};
            GetWindowRect(Dialog(), &rect);
            return rect;
        }
        HWND host = Host(where).Window();
        RECT rect = {};
        GetClientRect(host, &rect);
        MapWindowPoints(host, nullptr, reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    }

    // Animated means two captures taken 400 ms apart differ and the first is not nearly all one
    // colour. More than 97% of one colour counts as blank, even if the pixels change.
    void ExpectAnimated(const TStep& step) {
        const RECT area = AreaOf(Field(step, 0));
        Eventually([&]() -> std::string {
            const TCapture first = CaptureScreenRect(area);
            Sleep(400);
            const TCapture second = CaptureScreenRect(area);
            if (first.Pixels.empty() || second.Pixels.empty())
                return "the screen cannot be read";
            double share = 0;
            DominantColour(first, &share);
            if (share > 0.97)
                return "the picture is one colour (" + std::to_string(int(share * 100)) + "%)";
            return first.Pixels != second.Pixels ? "" : "the picture stands still";
        });
    }

    void Capture(const TStep& step) {
        // Lets a dialog of the product finish painting: a sent message is answered once its
        // thread takes messages again, and the screen shows the painting a moment later.
        if (FDialog && IsWindow(FDialog))
            SendWithin(FDialog, WM_NULL, 0, 0, nullptr);
        // The pause gives the screen time to show the finished painting before the capture.
        Sleep(300);
        // Saved as NAME.bmp in the run folder; the second field names the area, as for AreaOf.
        const std::string path = FRunFolder + "\\" + Field(step, 0) + ".bmp";
        if (!SaveBitmap(CaptureScreenRect(AreaOf(Field(step, 1))), path))
            Fail("cannot save the picture " + Quoted(path));
    }

    void PressKey(const TStep& step) {
        const std::string name = Lower(Field(step, 0));
        WORD key = 0;
        for (const TKeyName& known : KeyNames)
            if (name == known.Name)
                key = known.Key;
        if (!key)
            Fail("no key named " + Quoted(name));
        // A press and a release of the same virtual key, queued in one call so that no other input
        // comes between them.
        INPUT inputs[2] = {};
        inputs[0].type = INPUT_KEYBOARD;
        inputs[0].ki.wVk = key;
        inputs[1] = inputs[0];
        inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
        if (SendInput(2, inputs, sizeof(INPUT)) != 2)
            Fail("the key could not be typed, error " + std::to_string(GetLastError()));
    }

    // A hand moves the mouse as a stream of small moves, never as one jump: the saver ends on
    // a move away from where it first saw the mouse, so a single event (which a loaded machine
    // may deliver before the saver sees any) would not show the user's move.
    void MoveMouse(const TStep& step) {
        // Example: a move of 30, -10 has a farthest axis of 30, so it takes 4 steps of at most 8
        // pixels each, 15 ms apart.
        constexpr int StepPixels = 8;
        constexpr DWORD StepGapMs = 15;
        POINT at = {};
        GetCursorPos(&at);
        const RECT screen = VirtualScreen();
        const int dx = ParseNumber(Field(step, 0));
        const int dy = ParseNumber(Field(step, 1));
        const int farthest = std::max(std::abs(dx), std::abs(dy));
        const int steps = std::max(1, (farthest + StepPixels - 1) / StepPixels);
        for (int i = 1; i <= steps; i++) {
            // Each position is taken from the start, so rounding does not pile up and the last
            // step lands exactly on the target.
            const int x = at.x + dx * i / steps;
            const int y = at.y + dy * i / steps;
            INPUT input = {};
            input.type = INPUT_MOUSE;
            // Absolute coordinates over the virtual desktop are scaled to 0..65535, measured from
            // its left and top edges.
            input.mi.dx = MulDiv(x - screen.left, 65535, screen.right - screen.left - 1);
            input.mi.dy = MulDiv(y - screen.top, 65535, screen.bottom - screen.top - 1);
            input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
            if (SendInput(1, &input, sizeof(INPUT)) != 1)
                Fail("the mouse could not be moved, error " + std::to_string(GetLastError()));
            if (i < steps)
                Sleep(StepGapMs);
        }
    }

    // Passes only if the process is still running after the given number of milliseconds.
    void ExpectRunning(const TStep& step) {
        HANDLE process = FProcesses.Find(Field(step, 0)).first;
        if (WaitForSingleObject(process, static_cast<DWORD>(ParseNumber(Field(step, 1)))) !=
            WAIT_TIMEOUT)
            Fail(Quoted(Field(step, 0)) + " ended");
    }

    // Wine keeps no processor times for other processes: the runner's watcher counts them
    // from Linux (cpu-watch.sh), asked through a file in the run folder.
    void MeasureCpu(const TStep& step) {
        HANDLE process = FProcesses.Find(Field(step, 0)).first;
        const std::string& commandText = Field(step, 1);
        const int seconds = ParseNumber(Field(step, 2));
        const std::string request = FRunFolder + "\\cpu-request";
        const std::string result = FRunFolder + "\\cpu-result";
        // An old result is removed first, so the loop below waits for the answer to this request.
        DeleteFileA(result.c_str());
        const std::string text = commandText + "\n" + std::to_string(seconds) + "\n";
        // Written to a .new file and then renamed over cpu-request, so the watcher never reads
        // half a request.
        HANDLE file = CreateFileA((request + ".new").c_str(), GENERIC_WRITE, 0, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD written = 0;
        if (file == INVALID_HANDLE_VALUE ||
            !WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr)) {
            if (file != INVALID_HANDLE_VALUE)
                CloseHandle(file);
            Fail("cannot write " + Quoted(request));
        }
        CloseHandle(file);
        MoveFileExA((request + ".new").c_str(), request.c_str(), MOVEFILE_REPLACE_EXISTING);
        const DWORD start = GetTickCount();
        // Polls for the result and fails if the process ends meanwhile; it gives up after the
        // measured seconds plus one step time limit.
        while (GetFileAttributesA(result.c_str()) == INVALID_FILE_ATTRIBUTES) {
            if (WaitForSingleObject(process, 0) != WAIT_TIMEOUT)
                Fail(Quoted(Field(step, 0)) + " ended while it was measured");
            if (GetTickCount() - start > static_cast<DWORD>(seconds) * 1000 + StepTimeLimitMs())
                Fail("no measurement came (is cpu-watch.sh running?)");
            Sleep(PollIntervalMs);
        }
        HANDLE answer = CreateFileA(result.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        // At most 511 bytes are read, so the buffer's last byte stays zero.
        char line[512] = {};
        DWORD read = 0;
        if (answer != INVALID_HANDLE_VALUE) {
            ReadFile(answer, line, sizeof(line) - 1, &read, nullptr);
            CloseHandle(answer);
        }
        std::string figures(line, read);
        while (!figures.empty() && (figures.back() == '\n' || figures.back() == '\r'))
            figures.pop_back();
        // A reply that does not begin with "program " is taken as the watcher's error message.
        if (figures.rfind("program ", 0) != 0)
            Fail("the measurement failed: " + figures);
        // Checked once more, so a process that ended during the measurement does not pass.
        if (WaitForSingleObject(process, 0) != WAIT_TIMEOUT)
            Fail(Quoted(Field(step, 0)) + " ended while it was measured");
        std::printf("cpu   %s: %s\n", Field(step, 0).c_str(), figures.c_str());
    }

    // FDialog is set only by expect-dialog; every dialog step fails once that window is gone.
    HWND Dialog() const {
        if (!FDialog || !IsWindow(FDialog))
            Fail("no dialog is shown (expect-dialog first)");
        return FDialog;
    }

    HWND DialogItem(const TStep& step) {
        // The control's ID is the step's first field.
        HWND control = GetDlgItem(Dialog(), ParseNumber(Field(step, 0)));
        if (!control)
            Fail("the dialog has no control " + Field(step, 0));
        return control;
    }

    // Among the process's visible windows, the last one of the standard dialog class #32770 is
    // taken. It must have the given caption and, when a host is named, be owned by that host's
    // window.
    void ExpectDialog(const TStep& step) {
        const DWORD processId = FProcesses.Find(Field(step, 0)).second;
        const std::string& caption = Field(step, 1);
        HWND owner = step.Fields.size() > 2 ? Host(Field(step, 2)).Window() : nullptr;
        Eventually([&]() -> std::string {
            // Cleared on each try, so a dialog from an earlier try is never kept when none is
            // found.
            FDialog = nullptr;
            for (HWND window : VisibleWindowsOf(processId))
                if (ClassNameOf(window) == "#32770")
                    FDialog = window;
            if (!FDialog)
                return "no dialog appeared";
            if (TextOf(FDialog) != caption)
                return "the dialog's caption is " + Quoted(TextOf(FDialog)) + ", not " +
                       Quoted(caption);
            if (owner && GetWindow(FDialog, GW_OWNER) != owner)
                return "the dialog is not owned by " + Quoted(Field(step, 2));
            return "";
        });
    }

    void SetTrackbar(const TStep& step) {
        HWND control = DialogItem(step);
        // A wParam of TRUE asks the trackbar to redraw at its new position.
        if (!SendWithin(control, TBM_SETPOS, TRUE, ParseNumber(Field(step, 1)), nullptr))
            Fail("control " + Field(step, 0) + " does not answer");
    }

    void ExpectTrackbar(const TStep& step) {
        HWND control = DialogItem(step);
        const int expected = ParseNumber(Field(step, 1));
        Eventually([&]() -> std::string {
            DWORD_PTR position = 0;
            if (!SendWithin(control, TBM_GETPOS, 0, 0, &position))
                return "control " + Field(step, 0) + " does not answer";
            return static_cast<int>(position) == expected
                       ? ""
                       : "control " + Field(step, 0) + " stands at " +
                             std::to_string(static_cast<int>(position)) + ", not " + Field(step, 1);
        });
    }

    void ClickDialog(const TStep& step) {
        HWND control = DialogItem(step);
        // Posted rather than sent, so the driver does not wait inside the click's handling.
        PostMessageA(control, BM_CLICK, 0, 0);
        SendWithin(control, WM_NULL, 0, 0, nullptr);  // handled once the thread answers again
    }

    void ExpectDialogCheck(const TStep& step) {
        HWND control = DialogItem(step);
        // Any word other than checked expects the control not to be checked.
        const bool expected = Field(step, 1) == "checked";
        Eventually([&]() -> std::string {
            DWORD_PTR check = 0;
            if (!SendWithin(control, BM_GETCHECK, 0, 0, &check))
                return "control " + Field(step, 0) + " does not answer";
            return (check == BST_CHECKED) == expected
                       ? ""
                       : "control " + Field(step, 0) + " is not " + Field(step, 1);
        });
    }

    void ExpectDialogText(const TStep& step) {
        HWND control = DialogItem(step);
        const std::string& expected = Field(step, 2);
        // Only the "starts" comparison exists; the expected text is the third field.
        if (Field(step, 1) != "starts")
            Fail("expect-dialog-text compares by starts");
        const std::string text = TextOf(control);
        if (text.rfind(expected, 0) != 0)
            Fail("control " + Field(step, 0) + " shows " + Quoted(text) +
                 ", which does not start " + Quoted(expected));
    }

    void ExpectRegistryNumber(const TStep& step) {
        const std::string& path = Field(step, 0);
        const size_t slash = path.find('\\');
        HKEY root = path.rfind("HKCU\\", 0) == 0   ? HKEY_CURRENT_USER
                    : path.rfind("HKLM\\", 0) == 0 ? HKEY_LOCAL_MACHINE
                                                   : nullptr;
        if (!root)
            Fail("a registry key is written HKLM\\... or HKCU\\..., not " + Quoted(path));
        DWORD type = 0;
        DWORD data = 0;
        DWORD size = sizeof(data);
        // RRF_RT_ANY accepts any type, so a value of the wrong type is reported by its type rather
        // than as missing; a value longer than the four-byte buffer fails the read.
        const LONG status = RegGetValueA(root, path.substr(slash + 1).c_str(),
                                         Field(step, 1).c_str(), RRF_RT_ANY, &type, &data, &size);
        if (status != ERROR_SUCCESS)
            Fail("no value " + Quoted(Field(step, 1)) + " in " + Quoted(path));
        if (type != REG_DWORD)
            Fail("the value " + Quoted(Field(step, 1)) + " is of type " + std::to_string(type) +
                 ", not REG_DWORD");
        if (data != static_cast<DWORD>(ParseNumber(Field(step, 2))))
            Fail("the value " + Quoted(Field(step, 1)) + " is " + std::to_string(data) + ", not " +
                 Field(step, 2));
    }

    void SnapshotPrefixStep(const TStep& step) {
        // A snapshot of the same name is replaced.
        FSnapshots[Field(step, 0)] = SnapshotPrefix();
        std::printf("     %zu files, folders, keys and values\n",
                    FSnapshots[Field(step, 0)].size());
    }

    // The exceptions are the optional second field, split at semicolons, trimmed and lowered to
    // match the lowered snapshot keys. The comparison is retried until no difference is left, and
    // at most 30 differences are listed.
    void ExpectPrefixAs(const TStep& step) {
        const auto before = FSnapshots.find(Field(step, 0));
        if (before == FSnapshots.end())
            Fail("no snapshot named " + Quoted(Field(step, 0)));
        std::vector<std::string> excepted;
        std::istringstream paths(OptionalField(step, 1, ""));
        for (std::string path; std::getline(paths, path, ';');) {
            while (!path.empty() && path.back() == ' ')
                path.pop_back();
            while (!path.empty() && path.front() == ' ')
                path.erase(0, 1);
            if (!path.empty())
                excepted.push_back(Lower(path));
        }
        Eventually([&]() -> std::string {
            const std::vector<std::string> differences =
                Differences(before->second, SnapshotPrefix(), excepted);
            std::string report;
            for (size_t i = 0; i < differences.size() && i < 30; ++i)
                report += "\n     " + differences[i];
            return differences.empty() ? ""
                                       : std::to_string(differences.size()) +
                                             " differences from the snapshot:" + report;
        });
    }

    // Waits until nothing, file or folder, exists at the path.
    void WaitAbsent(const TStep& step) {
        const std::string& path = Field(step, 0);
        Eventually([&]() -> std::string {
            return GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES
                       ? ""
                       : Quoted(path) + " is still there";
        });
    }

    std::string FRunFolder;
    TProcessTable FProcesses;
    // unique_ptr keeps each host at a fixed address, since its thread holds a pointer to it.
    std::map<std::string, std::unique_ptr<THostWindow>> FHosts;
    std::map<std::string, TSnapshot> FSnapshots;
    // The dialog last found by expect-dialog; the dialog, trackbar and capture steps act on it.
    HWND FDialog = nullptr;
};

}  // namespace

void AddProductSteps(TStepHandlers& handlers,
                     const std::string& runFolder,
                     const TProcessTable& processes) {
    // Built once per handler table; every step it adds shares this object.
    auto steps = std::make_shared<TProductSteps>(runFolder, processes);
    steps->Add(handlers, steps);
}
