#pragma once
// What the system asks of a screen saver, read from its command line. The conventions:
//   /s            full screen                 /p HWND   draw into that window (the preview)
//   /c, /c:HWND   settings, owned by HWND     nothing   settings, as /c
// "-" may stand for "/", letters may be upper case, and the window may follow after a colon or
// blanks (the Display control panel writes "/p 1234" and "/c:1234"). Portable, no state.

#include <cstdint>

enum class TSaverMode {
    Settings,    // the settings dialog
    FullScreen,  // draw on the whole screen until the user moves
    Preview,     // draw into another program's window until it goes
    None,        // a request this saver does not serve (say, a password change): do nothing
};

struct TSaverCommand {
    TSaverMode Mode = TSaverMode::Settings;
    uint64_t Window = 0;  // the window handle given, as a number; 0 when none was given
};

// `commandLine` is the whole line, the program's own name first (quoted or not).
TSaverCommand ParseSaverCommandLine(const char* commandLine);
