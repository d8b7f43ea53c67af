#pragma once
// The screen saver's drawing window, full screen or inside another program's window, and its
// message loop. UI thread (the process's only one).

#include <windows.h>

#include <string>

#include "SaverSettings.h"

constexpr char SaverWindowClass[] = "LunarTapestrySaver";

// What a drawing window needs to know.
struct TSaverRun {
    TSaverSettings Settings;
    double MoonPhase = 0;
    std::string TexturePath;  // empty: the scene weaves its own band
    std::string ChimePath;    // empty: silent
};

// Covers every monitor's area until a key, a click or a real mouse move; plays the chime when
// the settings ask for it. Exit code of the process.
int RunFullScreen(HINSTANCE instance, const TSaverRun& run);
// Draws as a child of `parent` until that window goes. Exit code of the process.
int RunPreview(HINSTANCE instance, HWND parent, const TSaverRun& run);
