/*
 * Provides keyboard steps for the wizard under test: sending keys as a user would, and checking
 * which control has the focus and whether a text control has scrolled. The keys step splits its
 * field at whitespace and turns each word into INPUT events: "text:" words character by character
 * through the current layout, and other words as named keys, letters or digits with optional
 * shift+, alt+ and ctrl+ prefixes. The checks run inside Eventually, where a check returns "" when
 * satisfied and a description of what it saw otherwise.
 */
#include "KeyboardSteps.h"

#include <windows.h>

#include <commctrl.h>

#include <sstream>
#include <vector>

#include "WindowProbe.h"

namespace {

// Names are matched against the word after it is lower-cased, so "Enter" and "ENTER" both work.
struct TNamedKey {
    const char* Name;
    WORD Key;
};
const TNamedKey NamedKeys[] = {
    {"enter", VK_RETURN}, {"esc", VK_ESCAPE}, {"tab", VK_TAB},         {"space", VK_SPACE},
    {"up", VK_UP},        {"down", VK_DOWN},  {"pageup", VK_PRIOR},    {"pagedown", VK_NEXT},
    {"home", VK_HOME},    {"end", VK_END},    {"backspace", VK_BACK},
};

struct TNamedButton {
    const char* Name;
    int Id;
};
// These names are looked for on the wizard window itself. Any other name in expect-focus is read
// as a numeric control ID on the current page.
const TNamedButton SheetButtons[] = {
    {"back", 0x3023}, {"next", 0x3024}, {"finish", 0x3025}, {"cancel", IDCANCEL}};

void AddKey(std::vector<INPUT>& inputs, WORD key, bool up) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    // The scan code is filled in alongside the virtual key so that programs reading either one see
    // the same key.
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(key, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    inputs.push_back(input);
}

// Modifiers go down in the given order and come up in reverse: shift+alt+x sends Shift down, Alt
// down, X down, X up, Alt up, Shift up.
void AddPress(std::vector<INPUT>& inputs, const std::vector<WORD>& modifiers, WORD key) {
    for (WORD modifier : modifiers)
        AddKey(inputs, modifier, false);
    AddKey(inputs, key, false);
    AddKey(inputs, key, true);
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it)
        AddKey(inputs, *it, true);
}

// A character as the keys that type it on the keyboard layout in use.
void AddCharacter(std::vector<INPUT>& inputs, char character) {
    const SHORT scan = VkKeyScanA(character);
    if (scan == -1)
        Fail("no key types " + Quoted(std::string(1, character)));
    std::vector<WORD> modifiers;
    // The high byte of VkKeyScanA's result is the shift state (1 Shift, 2 Ctrl, 4 Alt) and the low
    // byte is the virtual key. A result of -1 means no key on the layout types the character.
    if (scan & 0x100)
        modifiers.push_back(VK_SHIFT);
    if (scan & 0x200)
        modifiers.push_back(VK_CONTROL);
    if (scan & 0x400)
        modifiers.push_back(VK_MENU);
    AddPress(inputs, modifiers, static_cast<WORD>(scan & 0xFF));
}

void AddNamed(std::vector<INPUT>& inputs, const std::string& word) {
    if (word.rfind("text:", 0) == 0) {
        // Typed character by character with its case kept. The word itself cannot hold a space,
        // because the step's field is split at whitespace first.
        for (char character : word.substr(5))
            AddCharacter(inputs, character);
        return;
    }
    std::vector<WORD> modifiers;
    std::string rest = Lower(word);
    // Each prefix is stripped at most once, in the order shift, alt, ctrl. So "shift+ctrl+x"
    // works, while "ctrl+shift+x" leaves "shift+x", which names no key.
    for (const auto& [prefix, key] : {std::make_pair(std::string("shift+"), WORD(VK_SHIFT)),
                                      std::make_pair(std::string("alt+"), WORD(VK_MENU)),
                                      std::make_pair(std::string("ctrl+"), WORD(VK_CONTROL))}) {
        if (rest.rfind(prefix, 0) == 0) {
            modifiers.push_back(key);
            rest = rest.substr(prefix.size());
        }
    }
    for (const TNamedKey& named : NamedKeys) {
        if (rest == named.Name) {
            AddPress(inputs, modifiers, named.Key);
            return;
        }
    }
    if (rest.size() == 1 && ((rest[0] >= 'a' && rest[0] <= 'z') || (rest[0] >= '0' && rest[0] <= '9'))) {
        // For A to Z and 0 to 9, the virtual key code equals the uppercase character's code.
        AddPress(inputs, modifiers, static_cast<WORD>(std::toupper(rest[0])));
        return;
    }
    Fail("no key named " + Quoted(word));
}

// The window with the keyboard focus in the wizard's thread, and the window it belongs to.
HWND FocusOf(HWND wizard) {
    GUITHREADINFO info = {};
    info.cbSize = sizeof(info);
    const DWORD thread = GetWindowThreadProcessId(wizard, nullptr);
    // Returns nullptr when the thread's GUI state cannot be read or no window in it has the focus.
    return GetGUIThreadInfo(thread, &info) ? info.hwndFocus : nullptr;
}

std::string Describe(HWND window) {
    if (!window)
        return "nothing";
    const std::string text = TextOf(window);
    return ClassNameOf(window) + " " + std::to_string(GetDlgCtrlID(window)) + " " +
           Quoted(text.size() > 40 ? text.substr(0, 40) + "..." : text);
}

}  // namespace

void AddKeyboardSteps(TStepHandlers& handlers, const TKeyboardTarget& target) {
    handlers["keys"] = [target](const TStep& step) {
        const HWND wizard = target.Wizard();
        // A user types into the program in front: the wizard, or a box of its process.
        DWORD process = 0;
        GetWindowThreadProcessId(wizard, &process);
        DWORD front = 0;
        GetWindowThreadProcessId(GetForegroundWindow(), &front);
        // The foreground is changed only when another process is in front, so a message box of the
        // wizard's own process keeps receiving the keys.
        if (front != process)
            SetForegroundWindow(wizard);
        std::vector<INPUT> inputs;
        std::istringstream words(Field(step, 0));
        for (std::string word; words >> word;)
            AddNamed(inputs, word);
        // One key at a time, each taken from the queue before the next is sent: as fast as a
        // user types, and no key overtakes the page change an earlier one started.
        for (INPUT& input : inputs) {
            if (SendInput(1, &input, sizeof(INPUT)) != 1)
                Fail("the system took no key input (" + std::to_string(GetLastError()) + ")");
            Sleep(30);
            SendWithin(wizard, WM_NULL, 0, 0, nullptr);
        }
    };
    // expect-scrolled | ID   (the text control ID of the current page shows a later line than
    // its first)
    handlers["expect-scrolled"] = [target](const TStep& step) {
        const int id = ParseNumber(Field(step, 0));
        Eventually([&]() -> std::string {
            const HWND control = GetDlgItem(target.CurrentPage(), id);
            DWORD_PTR line = 0;
            if (!control || !SendWithin(control, EM_GETFIRSTVISIBLELINE, 0, 0, &line))
                return "control " + std::to_string(id) + " does not answer";
            // EM_GETFIRSTVISIBLELINE returns 0 while the control shows its first line, so any
            // larger index counts as scrolled.
            return line > 0 ? "" : "control " + std::to_string(id) + " shows its first line";
        });
    };
    handlers["expect-focus"] = [target](const TStep& step) {
        const std::string& name = Field(step, 0);
        const std::string className = OptionalField(step, 1, "");
        Eventually([&]() -> std::string {
            const HWND wizard = target.Wizard();
            HWND owner = nullptr;
            int id = 0;
            for (const TNamedButton& button : SheetButtons) {
                // Button names are compared case-insensitively and looked for on the wizard
                // window. Otherwise the name must parse as a control ID on the current page.
                if (Lower(name) == button.Name) {
                    owner = wizard;
                    id = button.Id;
                }
            }
            if (!owner) {
                owner = target.CurrentPage();
                id = ParseNumber(name);
            }
            const HWND focus = FocusOf(wizard);
            // The focused window must be a direct child of the chosen owner and carry the expected
            // ID. The optional class is compared case-insensitively.
            if (!focus || GetParent(focus) != owner || GetDlgCtrlID(focus) != id)
                return "the focus is on " + Describe(focus) + ", not on " + name;
            if (!className.empty() && Lower(ClassNameOf(focus)) != Lower(className))
                return "the focus is on " + Describe(focus) + ", not a " + className;
            return "";
        });
    };
}
