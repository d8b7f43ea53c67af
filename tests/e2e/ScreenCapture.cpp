/*
 * Copies a screen rectangle through a memory device context into a 32-bit top-down DIB section,
 * and returns its pixels as 0x00RRGGBB values. The window helpers only turn a window into a screen
 * rectangle first. A small owner holds the screen DC, so every return path releases it. A capture
 * can then be saved as a bottom-up 24-bit BMP or reduced to the colour that most pixels share.
 */
#include "ScreenCapture.h"

#include <cstdio>
#include <map>

namespace {

class TScreenDC {  // the screen's device context, released exactly once
public:
    TScreenDC() : FDC(GetDC(nullptr)) {}
    ~TScreenDC() {
        if (FDC)
            ReleaseDC(nullptr, FDC);
    }
    TScreenDC(const TScreenDC&) = delete;
    TScreenDC& operator=(const TScreenDC&) = delete;
    HDC Get() const { return FDC; }

private:
    HDC FDC;
};

}  // namespace

TCapture CaptureScreenRect(const RECT& rect) {
    TCapture capture;
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    // An empty or inverted rectangle gives an empty capture, with width, height and pixels all
    // zero, before GDI is touched.
    if (width <= 0 || height <= 0)
        return capture;

    TScreenDC screen;
    HDC memory = CreateCompatibleDC(screen.Get());
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (memory && bitmap) {
        HGDIOBJ previous = SelectObject(memory, bitmap);
        if (BitBlt(memory, 0, 0, width, height, screen.Get(), rect.left, rect.top, SRCCOPY)) {
            // Waits for GDI to finish writing into the section before its memory is read directly.
            GdiFlush();
            const auto* source = static_cast<const uint32_t*>(bits);
            capture.Width = width;
            capture.Height = height;
            capture.Pixels.reserve(static_cast<size_t>(width) * height);
            // A 32-bit BI_RGB pixel lies in memory as blue, green, red and an unused byte, so read
            // as a little-endian word it is 0xXXRRGGBB. Masking the top byte makes equal colours
            // compare equal.
            for (int i = 0; i < width * height; ++i)
                capture.Pixels.push_back(source[i] & 0x00FFFFFF);
        }
        // The old bitmap goes back into the DC before the DIB section is deleted, because a bitmap
        // still selected into a DC cannot be deleted.
        SelectObject(memory, previous);
    }
    if (bitmap)
        DeleteObject(bitmap);
    if (memory)
        DeleteDC(memory);
    return capture;
}

TCapture CaptureWindow(HWND window) {
    RECT rect = {};
    GetWindowRect(window, &rect);
    return CaptureScreenRect(rect);
}

TCapture CaptureClientArea(HWND window) {
    RECT rect = {};
    GetClientRect(window, &rect);
    // Treats the RECT as two POINTs and maps them from client to screen coordinates, since
    // GetClientRect's top-left corner is 0,0.
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&rect), 2);
    return CaptureScreenRect(rect);
}

bool SaveBitmap(const TCapture& capture, const std::string& path) {
    if (capture.Width <= 0 || capture.Height <= 0)
        return false;
    // Each BMP row is padded to a multiple of four bytes: a width of 5 gives 15 bytes of colour,
    // rounded up to a stride of 16.
    const int stride = (capture.Width * 3 + 3) & ~3;
    const DWORD imageSize = static_cast<DWORD>(stride) * capture.Height;
    BITMAPFILEHEADER file = {};
    BITMAPINFOHEADER info = {};
    file.bfType = 0x4D42;  // "BM"
    file.bfOffBits = sizeof(file) + sizeof(info);
    file.bfSize = file.bfOffBits + imageSize;
    info.biSize = sizeof(info);
    info.biWidth = capture.Width;
    info.biHeight = capture.Height;  // bottom row first, as most readers expect
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    info.biSizeImage = imageSize;

    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return false;
    bool written = std::fwrite(&file, sizeof(file), 1, out) == 1 &&
                   std::fwrite(&info, sizeof(info), 1, out) == 1;
    std::vector<uint8_t> row(stride, 0);
    // Rows are written from the last captured row to the first, to match the positive height
    // above. Writing stops at the first row that fails.
    for (int y = capture.Height - 1; written && y >= 0; --y) {
        for (int x = 0; x < capture.Width; ++x) {
            const uint32_t pixel = capture.Pixels[static_cast<size_t>(y) * capture.Width + x];
            row[x * 3 + 0] = pixel & 0xFF;
            row[x * 3 + 1] = (pixel >> 8) & 0xFF;
            row[x * 3 + 2] = (pixel >> 16) & 0xFF;
        }
        written = std::fwrite(row.data(), row.size(), 1, out) == 1;
    }
    return std::fclose(out) == 0 && written;
}

uint32_t DominantColour(const TCapture& capture, double* share) {
    std::map<uint32_t, size_t> counts;
    for (uint32_t pixel : capture.Pixels)
        ++counts[pixel];
    uint32_t best = 0;
    size_t bestCount = 0;
    // The map yields colours in ascending order, and only a strictly larger count replaces the
    // best, so a tie goes to the lowest colour value. An empty capture returns 0 with a share of
    // 0.
    for (const auto& [colour, count] : counts) {
        if (count > bestCount) {
            best = colour;
            bestCount = count;
        }
    }
    if (share)
        *share = capture.Pixels.empty() ? 0.0 : double(bestCount) / capture.Pixels.size();
    return best;
}
