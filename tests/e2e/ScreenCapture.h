#pragma once
// Pictures of what the screen shows, taken from the screen itself (the desktop's device
// context), so they show exactly what a user would see of another process's windows.

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

struct TCapture {
    int Width = 0;
    int Height = 0;
    std::vector<uint32_t> Pixels;  // 0x00RRGGBB, top row first
};

// The given screen rectangle; empty when it cannot be read.
TCapture CaptureScreenRect(const RECT& rect);
// The window's whole rectangle, or its client area.
TCapture CaptureWindow(HWND window);
TCapture CaptureClientArea(HWND window);

// Writes a 24-bit BMP; false on failure.
bool SaveBitmap(const TCapture& capture, const std::string& path);

// The colour that covers most pixels, and its share of them (0..1).
uint32_t DominantColour(const TCapture& capture, double* share);
