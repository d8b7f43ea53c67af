#pragma once
// Steps that work the wizard as a user at the keyboard does: keys through the system's input
// queue (SendInput: the same path as the X server's key events under Wine), to whatever window
// has the keyboard focus, and where that focus is.
//   keys         | KEY KEY ...   (each KEY: enter, esc, tab, space, up, down, pageup, pagedown,
//                                 home, end, a letter or digit, or "text:CHARACTERS" typed one by
//                                 one; with prefixes shift+, alt+ or ctrl+, e.g. alt+n, shift+tab)
//   expect-focus | ID | CLASS    (the focus is on control ID of the current page, or of the sheet
//                                 for its buttons, given by name: back, next, finish, cancel;
//                                 CLASS, optional: the control's window class)
//   expect-scrolled | ID         (the text control ID of the current page has scrolled down)

#include <functional>

#include "StepSupport.h"

struct TKeyboardTarget {
    std::function<HWND()> Wizard;       // the wizard sheet; fails the step when none is shown
    std::function<HWND()> CurrentPage;  // its current page
};

void AddKeyboardSteps(TStepHandlers& handlers, const TKeyboardTarget& target);
