// The end-to-end driver: plays one scenario against setup.exe, running beside it in the same
// Wine prefix and desktop. It starts the program, waits for its windows, reads their texts and
// states, presses the wizard's buttons, answers message boxes and saves pictures of the pages,
// and stops at the first step whose expectation is not met, saying what it saw instead.
//
// Usage: lt_e2e_driver SETUP_EXE RUN_FOLDER [PAYLOAD_FOLDER [PLANTED_FOLDER]] < SCENARIO
//   SETUP_EXE       the program under test
//   RUN_FOLDER      where pictures go; also the program's current folder
//   PAYLOAD_FOLDER  the source files of the payload that the program installs, for the
//                   steps that compare installed files with them
//   PLANTED_FOLDER  the planted programs (PlantedSteps.h)
// Steps whose keyword begins with "host-" are checked from Linux by the runner after the walk.
// Exit code 0 when every step passed, 1 otherwise. The processes it started are ended when a
// step fails; every one of them must have ended by the last step.

#include <windows.h>

#include <commctrl.h>
#include <prsht.h>

#include <algorithm>
#include <iterator>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "BrowserSteps.h"
#include "FileSteps.h"
#include "KeyboardSteps.h"
#include "LaunchSteps.h"
#include "PayloadSteps.h"
#include "PlantedSteps.h"
#include "ProductSteps.h"
#include "RegistrySteps.h"
#include "Scenario.h"
#include "ScreenCapture.h"
#include "ShortcutSteps.h"
#include "StepSupport.h"
#include "TransactionSteps.h"
#include "WindowProbe.h"

namespace {

struct TButtonName {
    const char* Name;
    int Id;         // control id in the sheet
    int PressCode;  // PSBTN_*
};
const TButtonName WizardButtons[] = {
    {"back", 0x3023, PSBTN_BACK},
    {"next", 0x3024, PSBTN_NEXT},
    {"finish", 0x3025, PSBTN_FINISH},
    {"cancel", IDCANCEL, PSBTN_CANCEL},
};

// The wizard's pages in sheet order, as scenarios may name them instead of by index.
const char* const PageNames[] = {"welcome", "licence", "destination", "group", "progress"};

int PageIndexOf(const std::string& page) {
    for (size_t i = 0; i < std::size(PageNames); i++)
        if (Lower(page) == PageNames[i])
            return static_cast<int>(i);
    return ParseNumber(page);
}

const TButtonName& WizardButton(const std::string& name) {
    for (const TButtonName& button : WizardButtons)
        if (Lower(name) == button.Name)
            return button;
    Fail("no wizard button named " + Quoted(name));
}

struct TBoxButton {
    const char* Name;
    int Id;
};
const TBoxButton BoxButtons[] = {{"ok", IDOK}, {"cancel", IDCANCEL}, {"yes", IDYES}, {"no", IDNO}};

int BoxButtonId(const std::string& name) {
    for (const TBoxButton& button : BoxButtons)
        if (Lower(name) == button.Name)
            return button.Id;
    Fail("no message box button named " + Quoted(name));
}

// The message box buttons that are shown, as names in the order of BoxButtons.
std::string ShownBoxButtons(HWND box) {
    std::string names;
    for (const TBoxButton& button : BoxButtons) {
        HWND control = GetDlgItem(box, button.Id);
        if (control && IsWindowVisible(control))
            names += (names.empty() ? "" : " ") + std::string(button.Name);
    }
    return names;
}

std::string WithLineBreaks(const std::string& text) {
    static const std::string Marker = "<newline>";
    std::string result = text;
    for (size_t at = result.find(Marker); at != std::string::npos; at = result.find(Marker, at + 1))
        result.replace(at, Marker.size(), "\n");
    return result;
}

std::string SortedWords(const std::string& text) {
    std::istringstream words(Lower(text));
    std::set<std::string> sorted;
    for (std::string word; words >> word;)
        sorted.insert(word);
    std::string joined;
    for (const std::string& word : sorted)
        joined += (joined.empty() ? "" : " ") + word;
    return joined;
}

std::string Hex(uint32_t colour) {
    char text[16];
    std::snprintf(text, sizeof(text), "%06X", static_cast<unsigned>(colour));
    return text;
}

class TDriver {
public:
    TDriver(std::string setupPath,
            std::string runFolder,
            const std::string& payloadFolder,
            const std::string& plantedFolder)
        : FSetupPath(std::move(setupPath)), FRunFolder(std::move(runFolder)) {
        using TMethod = void (TDriver::*)(const TStep&);
        const std::pair<const char*, TMethod> ownSteps[] = {
            {"start", &TDriver::Start},
            {"start-with", &TDriver::StartWith},
            {"start-on-desktop", &TDriver::StartOnDesktop},
            {"wait-wizard", &TDriver::WaitWizard},
            {"expect-page", &TDriver::ExpectPage},
            {"expect-text", &TDriver::ExpectText},
            {"expect-control", &TDriver::ExpectControl},
            {"expect-control-state", &TDriver::ExpectControlState},
            {"expect-buttons", &TDriver::ExpectButtons},
            {"expect-button-text", &TDriver::ExpectButtonText},
            {"press", &TDriver::Press},
            {"type", &TDriver::Type},
            {"click", &TDriver::Click},
            {"expect-messagebox", &TDriver::ExpectMessageBox},
            {"answer", &TDriver::Answer},
            {"expect-exit", &TDriver::ExpectExit},
            {"screenshot", &TDriver::Screenshot},
            {"expect-colour", &TDriver::ExpectColour},
            {"expect-readonly", &TDriver::ExpectReadOnly},
            {"start-timer", &TDriver::StartTimer},
            {"print-timer", &TDriver::PrintTimer},
            {"expect-step-fails", &TDriver::ExpectStepFails},
            {"slow-extraction", &TDriver::SlowExtraction},
            {"high-contrast", &TDriver::HighContrast},
            {"kill", &TDriver::Kill},
            {"crash-table-wizard", &TDriver::CrashTableWizard},
            {"wait-progress", &TDriver::WaitProgress},
        };
        for (const auto& [keyword, method] : ownSteps)
            FHandlers[keyword] = [this, method](const TStep& step) { (this->*method)(step); };
        AddFileSteps(FHandlers, payloadFolder);
        AddRegistrySteps(FHandlers);
        AddShortcutSteps(FHandlers);
        AddLaunchSteps(FHandlers);
        AddTransactionSteps(FHandlers, FSetupPath);
        AddKeyboardSteps(FHandlers, {[this]() { return Wizard(); }, [this]() { return CurrentPage(); }});
        TProcessTable processes;
        processes.Register = [this](const std::string& name, HANDLE handle, DWORD id) {
            if (FProcesses.count(name)) {
                TerminateProcess(handle, 1);
                CloseHandle(handle);
                Fail("a process named " + Quoted(name) + " was already started");
            }
            FProcesses[name] = {handle, id};
        };
        processes.Find = [this](const std::string& name) {
            const TProcess& process = ProcessNamed(name);
            return std::make_pair(process.Handle, process.Id);
        };
        AddProductSteps(FHandlers, FRunFolder, processes);
        AddBrowserSteps(FHandlers);
        AddPayloadSteps(FHandlers, FSetupPath, FRunFolder);
        AddPlantedSteps(FHandlers, FSetupPath, FRunFolder, plantedFolder);
    }
    ~TDriver() { EndProcesses(); }
    TDriver(const TDriver&) = delete;
    TDriver& operator=(const TDriver&) = delete;

    void Play(const TStep& step) {
        const auto handler = FHandlers.find(step.Keyword);
        if (handler == FHandlers.end())
            Fail("unknown step " + Quoted(step.Keyword));
        handler->second(step);
    }

    // Every process the scenario started must have ended by its last step.
    void CheckAllEnded() {
        for (const auto& [name, process] : FProcesses)
            if (WaitForSingleObject(process.Handle, 0) == WAIT_TIMEOUT)
                Fail("process " + Quoted(name) + " is still running at the end of the scenario");
    }

private:
    struct TProcess {
        HANDLE Handle = nullptr;
        DWORD Id = 0;
    };

    TProcess& ProcessNamed(const std::string& name) {
        const auto found = FProcesses.find(name);
        if (found == FProcesses.end())
            Fail("no process named " + Quoted(name) + " was started");
        return found->second;
    }

    HWND Wizard() const {
        if (!FWizard || !IsWindow(FWizard))
            Fail("no wizard is shown (wait-wizard first)");
        return FWizard;
    }

    HWND CurrentPage() const {
        HWND page = CurrentPageOf(Wizard());
        if (!page)
            Fail("the wizard does not tell its current page");
        return page;
    }

    void EndProcesses() {
        for (auto& [name, process] : FProcesses) {
            if (WaitForSingleObject(process.Handle, 0) == WAIT_TIMEOUT) {
                TerminateProcess(process.Handle, 1);
                WaitForSingleObject(process.Handle, StepTimeLimitMs());
            }
            CloseHandle(process.Handle);
        }
        FProcesses.clear();
    }

    // start | NAME [| FILE NAME]   (runs the program under test as process NAME; or a program
    // of that name in the run folder, such as a copy that damage-payload made)
    void Start(const TStep& step) {
        StartProgram(Field(step, 0),
                     step.Fields.size() > 1 ? FRunFolder + "\\" + Field(step, 1) : FSetupPath, "");
    }

    // start-with | NAME | ARGUMENTS [| FILE NAME]   (as start, with ARGUMENTS after the
    // program's quoted name, exactly as written)
    void StartWith(const TStep& step) {
        StartProgram(Field(step, 0),
                     step.Fields.size() > 2 ? FRunFolder + "\\" + Field(step, 2) : FSetupPath,
                     Field(step, 1));
    }

    // start-on-desktop | NAME | DESKTOP | ARGUMENTS   (as start-with, on another desktop of the
    // window station, made when it does not exist: its windows are not found from this one)
    void StartOnDesktop(const TStep& step) {
        StartProgram(Field(step, 0), FSetupPath, Field(step, 2), Field(step, 1));
    }

    void StartProgram(const std::string& name,
                      const std::string& program,
                      const std::string& arguments,
                      std::string desktop = "") {
        if (FProcesses.count(name))
            Fail("a process named " + Quoted(name) + " was already started");
        STARTUPINFOA startup = {};
        startup.cb = sizeof(startup);
        if (!desktop.empty()) {
            if (!CreateDesktopA(desktop.c_str(), nullptr, nullptr, 0, GENERIC_ALL, nullptr))
                Fail("cannot make the desktop " + Quoted(desktop));
            startup.lpDesktop = desktop.data();
        }
        PROCESS_INFORMATION info = {};
        std::string commandLine =
            "\"" + program + "\"" + (arguments.empty() ? "" : " " + arguments);
        if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                            nullptr, FRunFolder.c_str(), &startup, &info))
            Fail("cannot start " + Quoted(program) + ", error " + std::to_string(GetLastError()));
        CloseHandle(info.hThread);
        FProcesses[name] = {info.hProcess, info.dwProcessId};
    }

    // wait-wizard | NAME
    void WaitWizard(const TStep& step) {
        const TProcess& process = ProcessNamed(Field(step, 0));
        Eventually([&]() -> std::string {
            if (WaitForSingleObject(process.Handle, 0) == WAIT_OBJECT_0) {
                DWORD code = 0;
                GetExitCodeProcess(process.Handle, &code);
                char hex[16];
                wsprintfA(hex, "0x%08lX", static_cast<unsigned long>(code));
                return std::string("the process ended without showing the wizard (exit code ") +
                       hex + ")";
            }
            if (HWND box = FindMessageBoxOf(process.Id))
                return "a message box is shown instead of the wizard: " +
                       Quoted(TextOf(GetDlgItem(box, 0xFFFF)));
            FWizard = FindWizardOf(process.Id);
            return FWizard ? "" : "no wizard appeared";
        });
    }

    // expect-page | PAGE   (by name: welcome, licence, destination, group, progress; or by its
    // index, 0 to 4)
    void ExpectPage(const TStep& step) {
        const int expected = PageIndexOf(Field(step, 0));
        Eventually([&]() -> std::string {
            const int index = CurrentPageIndexOf(Wizard());
            return index == expected ? ""
                                     : "the wizard shows page " + std::to_string(index) +
                                           ", not page " + std::to_string(expected);
        });
    }

    // expect-text | TEXT   (some control of the current page shows exactly TEXT)
    void ExpectText(const TStep& step) {
        const std::string& expected = Field(step, 0);
        Eventually([&]() -> std::string {
            std::string seen;
            for (const TWindowInfo& child : ChildrenOf(CurrentPage())) {
                if (child.Text == expected && child.Visible)
                    return "";
                if (!child.Text.empty())
                    seen += "\n    " + Quoted(child.Text) + (child.Visible ? "" : " (hidden)");
            }
            return "the page shows no " + Quoted(expected) + "; its texts are:" + seen;
        });
    }

    // expect-control | ID | is|starts|contains | TEXT
    void ExpectControl(const TStep& step) {
        const int id = ParseNumber(Field(step, 0));
        const std::string how = Field(step, 1);
        const std::string& expected = Field(step, 2);
        if (how != "is" && how != "starts" && how != "contains")
            Fail("expect-control compares by is, starts or contains, not " + Quoted(how));
        Eventually([&]() -> std::string {
            HWND control = GetDlgItem(CurrentPage(), id);
            if (!control)
                return "the page has no control " + std::to_string(id);
            const std::string text = TextOf(control);
            const bool met = how == "is"       ? text == expected
                             : how == "starts" ? text.rfind(expected, 0) == 0
                                               : text.find(expected) != std::string::npos;
            return met ? ""
                       : "control " + std::to_string(id) + " shows " + Quoted(text.substr(0, 300)) +
                             ", which " + how + " not " + Quoted(expected);
        });
    }

    // expect-buttons | back=enabled next=disabled finish=hidden cancel=enabled
    void ExpectButtons(const TStep& step) {
        std::istringstream words(Field(step, 0));
        std::vector<std::pair<const TButtonName*, std::string>> expectations;
        for (std::string word; words >> word;) {
            const size_t equals = word.find('=');
            if (equals == std::string::npos)
                Fail("expected BUTTON=STATE, got " + Quoted(word));
            const std::string state = word.substr(equals + 1);
            if (state != "enabled" && state != "disabled" && state != "hidden")
                Fail("a button is enabled, disabled or hidden, not " + Quoted(state));
            expectations.push_back({&WizardButton(word.substr(0, equals)), state});
        }
        Eventually([&]() -> std::string {
            for (const auto& [button, expected] : expectations) {
                HWND control = GetDlgItem(Wizard(), button->Id);
                const std::string state = !control || !IsWindowVisible(control) ? "hidden"
                                          : IsWindowEnabled(control)            ? "enabled"
                                                                                : "disabled";
                if (state != expected)
                    return std::string("the ") + button->Name + " button is " + state + ", not " +
                           expected;
            }
            return "";
        });
    }

    // press | back|next|finish|cancel   (posted: Cancel may open a modal box)
    void Press(const TStep& step) {
        PostMessageA(Wizard(), PSM_PRESSBUTTON, WizardButton(Field(step, 0)).PressCode, 0);
    }

    // expect-messagebox | NAME | CAPTION | TEXT | BUTTONS   (BUTTONS as shown, e.g. "yes no";
    // TEXT writes a line break as <newline>, which no path or message holds otherwise;
    // a TEXT ending in " ..." is matched by the part before that: a box of several lines)
    void ExpectMessageBox(const TStep& step) {
        const TProcess& process = ProcessNamed(Field(step, 0));
        const std::string& caption = Field(step, 1);
        const std::string text = WithLineBreaks(Field(step, 2));
        const std::string& buttons = Field(step, 3);
        Eventually([&]() -> std::string {
            FMessageBox = FindMessageBoxOf(process.Id);
            if (!FMessageBox)
                return "no message box appeared";
            const std::string seenCaption = TextOf(FMessageBox);
            const std::string seenText = TextOf(GetDlgItem(FMessageBox, 0xFFFF));
            const std::string seenButtons = ShownBoxButtons(FMessageBox);
            if (seenCaption != caption)
                return "the message box's caption is " + Quoted(seenCaption) + ", not " +
                       Quoted(caption);
            const std::string ellipsis = " ...";
            const bool leadingPart =
                text.size() > ellipsis.size() &&
                text.compare(text.size() - ellipsis.size(), ellipsis.size(), ellipsis) == 0;
            if (leadingPart ? seenText.rfind(text.substr(0, text.size() - ellipsis.size()), 0) != 0
                            : seenText != text)
                return "the message box says " + Quoted(seenText) + ", not " + Quoted(text);
            if (SortedWords(seenButtons) != SortedWords(buttons))
                return "the message box shows the buttons " + Quoted(seenButtons) + ", not " +
                       Quoted(buttons);
            return "";
        });
    }

    // answer | NAME | ok|cancel|yes|no|escape   (the message box found by expect-messagebox)
    void Answer(const TStep& step) {
        const TProcess& process = ProcessNamed(Field(step, 0));
        const std::string answer = Lower(Field(step, 1));
        HWND box = FMessageBox;
        if (!box || !IsWindow(box) || FindMessageBoxOf(process.Id) != box)
            Fail("no message box of " + Quoted(Field(step, 0)) +
                 " to answer (expect-messagebox first)");
        if (answer == "escape") {
            // As a user's key press arrives: to the focused control, whose dialog turns
            // Escape into the Cancel command.
            GUITHREADINFO gui = {};
            gui.cbSize = sizeof(gui);
            GetGUIThreadInfo(GetWindowThreadProcessId(box, nullptr), &gui);
            HWND focus = gui.hwndFocus ? gui.hwndFocus : box;
            PostMessageA(focus, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
            PostMessageA(focus, WM_KEYUP, VK_ESCAPE, 0xC0010001);
        } else {
            HWND button = GetDlgItem(box, BoxButtonId(answer));
            if (!button || !IsWindowVisible(button))
                Fail("the message box has no " + Quoted(answer) + " button");
            PostMessageA(button, BM_CLICK, 0, 0);
        }
        Eventually([&]() -> std::string {
            return IsWindow(box) && IsWindowVisible(box) ? "the message box did not close" : "";
        });
        FMessageBox = nullptr;
    }

    // expect-exit | NAME | CODE [| quietly]
    //   quietly: the process shows no new window (no question, no wizard) before it ends
    void ExpectExit(const TStep& step) {
        const std::string& name = Field(step, 0);
        const TProcess& process = ProcessNamed(name);
        const DWORD expectedCode = static_cast<DWORD>(ParseNumber(Field(step, 1)));
        const bool quietly = step.Fields.size() > 2 && Field(step, 2) == "quietly";
        const std::vector<HWND> before = VisibleWindowsOf(process.Id);
        Eventually([&]() -> std::string {
            const bool ended = WaitForSingleObject(process.Handle, 0) == WAIT_OBJECT_0;
            if (quietly) {
                for (HWND window : VisibleWindowsOf(process.Id)) {
                    if (std::find(before.begin(), before.end(), window) != before.end())
                        continue;
                    Fail(Quoted(name) + " showed a window before it ended: " + ClassNameOf(window) +
                         " " + Quoted(TextOf(window)) +
                         (FindMessageBoxOf(process.Id) == window
                              ? " saying " + Quoted(TextOf(GetDlgItem(window, 0xFFFF)))
                              : ""));
                }
            }
            return ended ? "" : Quoted(name) + " did not end";
        });
        DWORD code = 0;
        GetExitCodeProcess(process.Handle, &code);
        if (code != expectedCode)
            Fail(Quoted(name) + " ended with exit code " + std::to_string(code) + ", not " +
                 std::to_string(expectedCode));
    }

    // screenshot | NAME [| screen]   (the wizard, or the whole screen with whatever boxes are
    // open over it, into RUN_FOLDER\NAME.bmp)
    void Screenshot(const TStep& step) {
        SettleWizard();
        const bool wholeScreen = step.Fields.size() > 1 && Field(step, 1) == "screen";
        const std::string path = FRunFolder + "\\" + Field(step, 0) + ".bmp";
        if (!SaveBitmap(CaptureWindow(wholeScreen ? GetDesktopWindow() : Wizard()), path))
            Fail("cannot save the picture " + Quoted(path));
    }

    // expect-colour | ID | RRGGBB [| text | RRGGBB]   (the colour that covers most of the
    // control's inside; with "text", some of its pixels also have the second colour)
    void ExpectColour(const TStep& step) {
        const int id = ParseNumber(Field(step, 0));
        const uint32_t expected =
            static_cast<uint32_t>(std::strtoul(Field(step, 1).c_str(), nullptr, 16));
        const bool withText = step.Fields.size() > 3 && Field(step, 2) == "text";
        const uint32_t text =
            withText ? static_cast<uint32_t>(std::strtoul(Field(step, 3).c_str(), nullptr, 16)) : 0;
        SettleWizard();
        Eventually([&]() -> std::string {
            HWND control = GetDlgItem(CurrentPage(), id);
            if (!control)
                return "the page has no control " + std::to_string(id);
            double share = 0;
            const TCapture capture = CaptureClientArea(control);
            const uint32_t colour = DominantColour(capture, &share);
            if (colour != expected)
                return "control " + std::to_string(id) + " is mostly " + Hex(colour) + " (" +
                       std::to_string(int(share * 100)) + "%), not " + Hex(expected);
            if (withText &&
                std::find(capture.Pixels.begin(), capture.Pixels.end(), text) ==
                    capture.Pixels.end())
                return "control " + std::to_string(id) + " shows no pixel of " + Hex(text);
            return "";
        });
    }

    // high-contrast | on|off   (programs started after it see a high-contrast scheme on: the
    // test builds' hook, LT_TEST_HIGH_CONTRAST, since Wine keeps no such state; the scheme's
    // colours are the prefix's system colours, HKCU\Control Panel\Colors)
    void HighContrast(const TStep& step) {
        SetEnvironmentVariableA("LT_TEST_HIGH_CONTRAST", Field(step, 0) == "on" ? "1" : nullptr);
    }

    // expect-readonly | ID   (read-only style, and typed characters change nothing)
    void ExpectReadOnly(const TStep& step) {
        const int id = ParseNumber(Field(step, 0));
        HWND control = GetDlgItem(CurrentPage(), id);
        if (!control)
            Fail("the page has no control " + std::to_string(id));
        if (!(GetWindowLongA(control, GWL_STYLE) & ES_READONLY))
            Fail("control " + std::to_string(id) + " is not read-only");
        const std::string before = TextOf(control);
        // Delivered the way typed keys reach the control: a character, then a backspace.
        for (WPARAM key : {WPARAM('Z'), WPARAM('\b')}) {
            if (!SendWithin(control, WM_CHAR, key, 1, nullptr))
                Fail("control " + std::to_string(id) + " does not answer");
        }
        const std::string after = TextOf(control);
        if (after != before)
            Fail("typing changed the text of control " + std::to_string(id) + " to " +
                 Quoted(after.substr(0, 200)));
    }

    // expect-control-state | ID | STATE...   (enabled, disabled, visible, hidden, checked,
    // unchecked: every one named must hold)
    void ExpectControlState(const TStep& step) {
        const int id = ParseNumber(Field(step, 0));
        std::istringstream words(Field(step, 1));
        std::vector<std::string> states;
        static const std::set<std::string> known = {"enabled", "disabled", "visible",
                                                    "hidden",  "checked",  "unchecked"};
        for (std::string word; words >> word;) {
            if (!known.count(word))
                Fail("no control state named " + Quoted(word));
            states.push_back(word);
        }
        Eventually([&]() -> std::string {
            HWND control = GetDlgItem(CurrentPage(), id);
            if (!control)
                return "the page has no control " + std::to_string(id);
            DWORD_PTR check = 0;
            if (!SendWithin(control, BM_GETCHECK, 0, 0, &check))
                return "control " + std::to_string(id) + " does not answer";
            for (const std::string& state : states) {
                const bool holds = state == "enabled"    ? IsWindowEnabled(control) != 0
                                   : state == "disabled" ? !IsWindowEnabled(control)
                                   : state == "visible"  ? IsWindowVisible(control) != 0
                                   : state == "hidden"   ? !IsWindowVisible(control)
                                   : state == "checked"  ? check == BST_CHECKED
                                                         : check == BST_UNCHECKED;
                if (!holds)
                    return "control " + std::to_string(id) + " is not " + state;
            }
            return "";
        });
    }

    // expect-button-text | back|next|finish|cancel | TEXT
    void ExpectButtonText(const TStep& step) {
        const TButtonName& button = WizardButton(Field(step, 0));
        const std::string& expected = Field(step, 1);
        Eventually([&]() -> std::string {
            const std::string text = TextOf(GetDlgItem(Wizard(), button.Id));
            return text == expected ? ""
                                    : std::string("the ") + button.Name + " button reads " +
                                          Quoted(text) + ", not " + Quoted(expected);
        });
    }

    // type | ID | TEXT   (replaces the text of an edit box of the current page)
    void Type(const TStep& step) {
        const int id = ParseNumber(Field(step, 0));
        const std::string text = OptionalField(step, 1, "");
        HWND control = GetDlgItem(CurrentPage(), id);
        if (!control)
            Fail("the page has no control " + std::to_string(id));
        if (!SendWithin(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), nullptr))
            Fail("control " + std::to_string(id) + " does not answer");
        const std::string seen = TextOf(control);
        if (seen != text)
            Fail("control " + std::to_string(id) + " shows " + Quoted(seen) + " after typing " +
                 Quoted(text));
    }

    // click | ID   (a button or check box of the current page, clicked as by the mouse)
    void Click(const TStep& step) {
        const int id = ParseNumber(Field(step, 0));
        HWND control = GetDlgItem(CurrentPage(), id);
        if (!control)
            Fail("the page has no control " + std::to_string(id));
        if (!IsWindowEnabled(control) || !IsWindowVisible(control))
            Fail("control " + std::to_string(id) + " cannot be clicked: it is " +
                 (IsWindowVisible(control) ? "disabled" : "hidden"));
        PostMessageA(control, BM_CLICK, 0, 0);
        // The click has been handled once the page's thread takes sent messages again.
        SendWithin(control, WM_NULL, 0, 0, nullptr);
    }

    // slow-extraction | MS   (programs started after it wait MS milliseconds at each buffer they
    // extract: the test builds' hook, LT_TEST_EXTRACTION_DELAY; 0 turns it off)
    void SlowExtraction(const TStep& step) {
        const int delay = ParseNumber(Field(step, 0));
        SetEnvironmentVariableA("LT_TEST_EXTRACTION_DELAY",
                                delay > 0 ? std::to_string(delay).c_str() : nullptr);
    }

    // kill | NAME   (ends the process at once from outside, as Task Manager does: it cleans up
    // nothing; its exit code is 1)
    void Kill(const TStep& step) {
        const TProcess& process = ProcessNamed(Field(step, 0));
        if (!TerminateProcess(process.Handle, 1))
            Fail("cannot end " + Quoted(Field(step, 0)));
        WaitForSingleObject(process.Handle, StepTimeLimitMs());
    }

    // crash-table-wizard | fresh|upgrade   (TransactionSteps.h)
    void CrashTableWizard(const TStep& step) {
        const std::string state = Field(step, 0);
        auto make = [](std::vector<std::string> fields) {
            TStep made;
            made.Fields = std::move(fields);
            return made;
        };
        int rounds = 0;
        PlayCrashTable(FSetupPath, state, "wizard", [&](int crashAfter) -> DWORD {
            const std::string name = "table-" + state + "-" + std::to_string(++rounds);
            SetEnvironmentVariableA("LT_TEST_CRASH_AFTER",
                                    crashAfter > 0 ? std::to_string(crashAfter).c_str() : nullptr);
            StartProgram(name, FSetupPath, "");
            SetEnvironmentVariableA("LT_TEST_CRASH_AFTER", nullptr);
            if (state == "upgrade") {
                ExpectMessageBox(make({name, "Lunar tapestry",
                                       "Warning: Lunar Tapestry is already installed to this "
                                       "computer. ...",
                                       "yes no"}));
                Answer(make({name, "yes"}));
            }
            WaitWizard(make({name}));
            for (int page = 1; page <= 3; page++) {
                Press(make({"next"}));
                ExpectPage(make({std::to_string(page)}));
            }
            Press(make({"next"}));  // the progress page: the install runs
            // It ends at its crash point, or it finishes and the wizard is closed.
            const TProcess& process = ProcessNamed(name);
            Eventually([&]() -> std::string {
                if (WaitForSingleObject(process.Handle, 0) == WAIT_OBJECT_0)
                    return "";
                HWND page = IsWindow(FWizard) ? CurrentPageOf(FWizard) : nullptr;
                if (page && TextOf(GetDlgItem(page, 1006)) == "Finished.") {
                    PostMessageA(FWizard, PSM_PRESSBUTTON, PSBTN_FINISH, 0);
                    return "the wizard was closed just now";
                }
                return "the install neither ended nor finished";
            });
            DWORD code = 0;
            GetExitCodeProcess(process.Handle, &code);
            return code;
        });
    }

    // wait-progress | PERCENT   (the current page's progress bar stands at PERCENT or more)
    void WaitProgress(const TStep& step) {
        const int wanted = ParseNumber(Field(step, 0));
        Eventually([&]() -> std::string {
            HWND bar = FindWindowExA(CurrentPage(), nullptr, PROGRESS_CLASSA, nullptr);
            if (!bar)
                return "the page has no progress bar";
            DWORD_PTR position = 0;
            if (!SendWithin(bar, PBM_GETPOS, 0, 0, &position))
                return "the progress bar does not answer";
            return static_cast<int>(position) >= wanted
                       ? ""
                       : "the progress bar stands at " + std::to_string(position) + ", not " +
                             std::to_string(wanted) + " or more";
        });
    }

    // start-timer | NAME
    void StartTimer(const TStep& step) { FTimerStarts[Field(step, 0)] = GetTickCount(); }

    // print-timer | NAME | LABEL   (prints the time since start-timer; a figure, not a check)
    void PrintTimer(const TStep& step) {
        const auto start = FTimerStarts.find(Field(step, 0));
        if (start == FTimerStarts.end())
            Fail("no timer named " + Quoted(Field(step, 0)) + " was started");
        std::printf("time  %s: %lu ms (to within %lu ms)\n", Field(step, 1).c_str(),
                    static_cast<unsigned long>(GetTickCount() - start->second),
                    static_cast<unsigned long>(PollIntervalMs));
    }

    // expect-step-fails | KEYWORD | FIELD...   (the step so made must fail; proves a check bites)
    void ExpectStepFails(const TStep& step) {
        TStep inner;
        inner.Line = step.Line;
        inner.Keyword = Field(step, 0);
        inner.Fields.assign(step.Fields.begin() + 1, step.Fields.end());
        try {
            Play(inner);
        } catch (const TStepFailure& failure) {
            std::printf("     failed as expected: %s\n", failure.Message.c_str());
            return;
        }
        Fail("the step " + Quoted(inner.Keyword) + " passed");
    }

    // Lets the setup finish painting: a sent message is answered once the setup's thread
    // takes messages again, and the screen shows the painting a moment after that.
    void SettleWizard() {
        SendWithin(Wizard(), WM_NULL, 0, 0, nullptr);
        Sleep(300);
    }

    std::string FSetupPath;
    std::string FRunFolder;
    TStepHandlers FHandlers;
    std::map<std::string, TProcess> FProcesses;
    std::map<std::string, DWORD> FTimerStarts;
    HWND FWizard = nullptr;
    HWND FMessageBox = nullptr;
};

std::string Describe(const TStep& step) {
    std::string text = step.Keyword;
    for (const std::string& field : step.Fields)
        text += " | " + field;
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 5) {
        std::printf(
            "usage: lt_e2e_driver SETUP_EXE RUN_FOLDER [PAYLOAD_FOLDER [PLANTED_FOLDER]]"
            " < SCENARIO\n");
        return 2;
    }
    const std::vector<TStep> steps = ReadScenario(std::cin);
    if (steps.empty()) {
        std::printf("FAIL: the scenario has no steps\n");
        return 1;
    }
    TDriver driver(argv[1], argv[2], argc > 3 ? argv[3] : "", argc > 4 ? argv[4] : "");
    const TStep* current = nullptr;
    try {
        for (const TStep& step : steps) {
            current = &step;
            if (step.Keyword.rfind("host-", 0) == 0) {
                const bool before = step.Keyword.rfind("host-before-", 0) == 0;
                std::printf("host line %d: %s (%s from Linux %s the walk)\n", step.Line,
                            Describe(step).c_str(), before ? "played" : "checked",
                            before ? "before" : "after");
                continue;
            }
            driver.Play(step);
            std::printf("ok   line %d: %s\n", step.Line, Describe(step).c_str());
            std::fflush(stdout);
        }
        current = nullptr;
        driver.CheckAllEnded();
    } catch (const TStepFailure& failure) {
        if (current)
            std::printf("FAIL line %d: %s\n     %s\n", current->Line, Describe(*current).c_str(),
                        failure.Message.c_str());
        else
            std::printf("FAIL after the last step: %s\n", failure.Message.c_str());
        return 1;
    }
    std::printf("PASS: %d steps\n", static_cast<int>(steps.size()));
    return 0;
}
