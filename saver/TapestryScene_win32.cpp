/*
 * Renders the tapestry into a 32-bit top-down DIB section whose bits the pixel loops write
 * directly. Resize builds the buffer, the cached sky gradient and the star field for one size.
 * Render starts each frame from the cached sky and paints stars, moon and band in that order, so
 * later layers cover earlier ones. Present copies the result out with BitBlt.
 */
#include "TapestryScene_win32.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double Pi = 3.14159265358979323846;

uint32_t Rgb(int r, int g, int b) {
    return (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) |
           static_cast<uint32_t>(b);
}

// Each channel is multiplied, truncated and capped at 255 for factors above 1: Rgb(176,184,204) at
// 0.85 becomes 149,156,173.
uint32_t Scaled(uint32_t colour, double factor) {
    const int r = static_cast<int>(((colour >> 16) & 0xFF) * factor);
    const int g = static_cast<int>(((colour >> 8) & 0xFF) * factor);
    const int b = static_cast<int>((colour & 0xFF) * factor);
    return Rgb(std::min(r, 255), std::min(g, 255), std::min(b, 255));
}

}  // namespace

TTapestryScene::TTapestryScene(const TSaverSettings& settings,
                               double moonPhase,
                               const std::string& texturePath)
    : FSettings(settings), FMoonPhase(moonPhase) {
    // Either path leaves FTexture filled with a width and height above zero, which the modulo and
    // the indexing in DrawBand rely on.
    if (!texturePath.empty())
        LoadTexture(texturePath);
    if (FTexture.empty())
        WeavePlainTexture();
}

TTapestryScene::~TTapestryScene() {
    if (FBufferDc) {
        SelectObject(FBufferDc, FOldBitmap);
        DeleteDC(FBufferDc);
    }
    if (FBuffer)
        DeleteObject(FBuffer);
}

void TTapestryScene::LoadTexture(const std::string& path) {
    HBITMAP bitmap = static_cast<HBITMAP>(LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0,
                                                     LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    if (!bitmap)
        return;
    BITMAP info = {};
    // The 4096 cap limits the copy to 16M pixels (64 MiB). Any failure leaves FTexture empty, so
    // the constructor weaves the plain band instead.
    if (GetObjectA(bitmap, sizeof(info), &info) && info.bmWidth > 0 && info.bmHeight > 0 &&
        info.bmWidth <= 4096 && info.bmHeight <= 4096) {
        BITMAPINFO format = {};
        format.bmiHeader.biSize = sizeof(format.bmiHeader);
        format.bmiHeader.biWidth = info.bmWidth;
        format.bmiHeader.biHeight = -info.bmHeight;  // top row first
        format.bmiHeader.biPlanes = 1;
        format.bmiHeader.biBitCount = 32;
        format.bmiHeader.biCompression = BI_RGB;
        std::vector<uint32_t> pixels(static_cast<size_t>(info.bmWidth) * info.bmHeight);
        HDC screen = GetDC(nullptr);
        const int rows = GetDIBits(screen, bitmap, 0, static_cast<UINT>(info.bmHeight),
                                   pixels.data(), &format, DIB_RGB_COLORS);
        ReleaseDC(nullptr, screen);
        // Only a complete copy is used, and the top byte is cleared so each texel is plain
        // 0x00RRGGBB.
        if (rows == info.bmHeight) {
            for (uint32_t& pixel : pixels)
                pixel &= 0x00FFFFFF;
            FTexture = std::move(pixels);
            FTextureWidth = info.bmWidth;
            FTextureHeight = info.bmHeight;
            FTextureFromFile = true;
        }
    }
    DeleteObject(bitmap);
}

// Without the picture the band is still woven: a twill of silver and deep blue threads.
void TTapestryScene::WeavePlainTexture() {
    FTextureWidth = 64;
    FTextureHeight = 32;
    FTexture.resize(static_cast<size_t>(FTextureWidth) * FTextureHeight);
    for (int32_t y = 0; y < FTextureHeight; ++y) {
        for (int32_t x = 0; x < FTextureWidth; ++x) {
            // Threads are two pixels wide, and the pattern shifts by one thread every two rows,
            // which makes the diagonal. On rows 0..1, x 0..3 gives 0,0,1,1, so the weft is on top;
            // x 4..7 gives 2,2,3,3, so the warp is on top.
            const bool weftOnTop = ((x / 2 + y / 2) % 4) < 2;
            const uint32_t colour = weftOnTop ? Rgb(176, 184, 204) : Rgb(22, 30, 78);
            FTexture[static_cast<size_t>(y) * FTextureWidth + x] =
                Scaled(colour, 0.85 + 0.15 * ((weftOnTop ? y : x) % 2));
        }
    }
}

bool TTapestryScene::Resize(int32_t width, int32_t height) {
    if (width == FWidth && height == FHeight && FPixels)
        return true;
    if (FBufferDc) {
        SelectObject(FBufferDc, FOldBitmap);
        DeleteDC(FBufferDc);
        FBufferDc = nullptr;
    }
    if (FBuffer) {
        DeleteObject(FBuffer);
        FBuffer = nullptr;
    }
    // Everything is released and the size is zeroed first, so after any failure below, Render
    // finds no FPixels and Present finds no FBufferDc, and neither draws.
    FPixels = nullptr;
    FWidth = 0;
    FHeight = 0;
    if (width <= 0 || height <= 0)
        return false;

    BITMAPINFO format = {};
    format.bmiHeader.biSize = sizeof(format.bmiHeader);
    format.bmiHeader.biWidth = width;
    format.bmiHeader.biHeight = -height;  // top row first
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    FBuffer = CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!FBuffer)
        return false;
    FBufferDc = CreateCompatibleDC(nullptr);
    if (!FBufferDc) {
        DeleteObject(FBuffer);
        FBuffer = nullptr;
        return false;
    }
    FOldBitmap = SelectObject(FBufferDc, FBuffer);
    FPixels = static_cast<uint32_t*>(bits);
    FWidth = width;
    FHeight = height;
    // The sky and the stars depend on the size, so each real resize rebuilds them. FRandom is not
    // reset, so a later resize scatters a different star field.
    MakeSky();
    MakeStars();
    return true;
}

void TTapestryScene::MakeSky() {
    FSky.resize(static_cast<size_t>(FWidth) * FHeight);
    for (int32_t y = 0; y < FHeight; ++y) {
        // Near black at the top, a deep blue towards the horizon.
        const double t = static_cast<double>(y) / FHeight;
        const uint32_t colour = Rgb(static_cast<int>(4 + 14 * t), static_cast<int>(6 + 20 * t),
                                    static_cast<int>(20 + 60 * t));
        std::fill_n(FSky.begin() + static_cast<ptrdiff_t>(y) * FWidth, FWidth, colour);
    }
}

uint32_t TTapestryScene::NextRandom() {
    // xorshift32: plenty for scattering stars, and the same sky at every start.
    FRandom ^= FRandom << 13;
    FRandom ^= FRandom >> 17;
    FRandom ^= FRandom << 5;
    return FRandom;
}

void TTapestryScene::MakeStars() {
    // About one star per 6000 pixels at density 1, ten times that at density 10.
    const double area = static_cast<double>(FWidth) * FHeight;
    // Example: 1920x1080 at density 5 gives 2073600*5/6000 = 1728 stars. 3840x2160 at density 10
    // would give 13824, capped to 6000. A 152x112 preview at density 1 gives 2.8, raised to 8.
    const size_t count =
        static_cast<size_t>(std::clamp(area * FSettings.StarDensity / 6000.0, 8.0, 6000.0));
    FStars.clear();
    for (size_t i = 0; i < count; ++i) {
        TStar star;
        star.X = static_cast<float>(NextRandom() % static_cast<uint32_t>(FWidth));
        star.Y = static_cast<float>(NextRandom() % static_cast<uint32_t>(FHeight));
        star.Depth = 0.3f + 0.7f * static_cast<float>(NextRandom() % 1000) / 1000.0f;
        star.Twinkle = static_cast<float>(NextRandom() % 6283) / 1000.0f;
        FStars.push_back(star);
    }
}

void TTapestryScene::Render(uint32_t elapsedMs) {
    if (!FPixels)
        return;
    const double seconds = elapsedMs / 1000.0;
    std::memcpy(FPixels, FSky.data(), FSky.size() * sizeof(uint32_t));
    DrawStars(seconds);
    DrawMoon(seconds);
    DrawBand(seconds);
    GdiFlush();  // the bits are written behind GDI's back
}

void TTapestryScene::DrawStars(double seconds) {
    // The nearest stars cross the picture in about 40 s at speed 5.
    const double drift = FWidth * FSettings.Speed / 200.0 * seconds;
    for (const TStar& star : FStars) {
        // fmod keeps the sign of its first argument, so a star that has drifted past the left edge
        // comes out negative and is wrapped back in from the right.
        double x = std::fmod(star.X - drift * star.Depth, static_cast<double>(FWidth));
        if (x < 0)
            x += FWidth;
        const int32_t px = static_cast<int32_t>(x);
        const int32_t py = static_cast<int32_t>(star.Y);
        const double twinkle = 0.75 + 0.25 * std::sin(star.Twinkle + seconds * 2.5 * star.Depth);
        const int level = static_cast<int>(255 * star.Depth * twinkle);
        FPixels[static_cast<size_t>(py) * FWidth + px] =
            Rgb(level, level, std::min(level + 20, 255));
        if (star.Depth > 0.85f && px + 1 < FWidth)  // the nearest are two pixels wide
            FPixels[static_cast<size_t>(py) * FWidth + px + 1] =
                Rgb(level / 2, level / 2, level / 2);
    }
}

void TTapestryScene::DrawBand(double seconds) {
    // Example at 1920x1080: the band is 154 rows from row 675 and waves 27 pixels either way. The
    // 32-row woven texture gives a scale of 0.208, so a texel spans about 4.8 pixels both ways.
    // Speed 5 scrolls 20 texels a second.
    const int32_t bandHeight = std::max(6, FHeight / 7);
    const int32_t bandTop = FHeight * 5 / 8;
    const double amplitude = FHeight / 40.0;
    // Texture rows per picture row: the texture's height fills the band.
    const double scale = static_cast<double>(FTextureHeight) / bandHeight;
    const double scroll = seconds * FSettings.Speed * FTextureHeight / 8.0;  // in texels
    for (int32_t x = 0; x < FWidth; ++x) {
        const int32_t wave =
            static_cast<int32_t>(amplitude * std::sin(2 * Pi * 1.5 * x / FWidth + seconds * 0.4));
        double tx = std::fmod(x * scale + scroll, static_cast<double>(FTextureWidth));
        const int32_t column = static_cast<int32_t>(tx) % FTextureWidth;
        for (int32_t row = 0; row < bandHeight; ++row) {
            const int32_t y = bandTop + wave + row;
            if (y < 0 || y >= FHeight)
                continue;
            const int32_t textureRow =
                std::min(static_cast<int32_t>(row * scale), FTextureHeight - 1);
            uint32_t colour = FTexture[static_cast<size_t>(textureRow) * FTextureWidth + column];
            if (row == 0 || row == bandHeight - 1)
                colour = Scaled(colour, 0.55);  // the hems
            FPixels[static_cast<size_t>(y) * FWidth + x] = colour;
        }
    }
}

void TTapestryScene::DrawMoon(double seconds) {
    const int32_t radius = std::max(4, std::min(FWidth, FHeight) / 10);
    // The moon rises on the left and sets on the right, once in about four minutes at speed 5.
    const double journey = std::fmod(seconds * FSettings.Speed / 1200.0 + 0.35, 1.0);
    const int32_t centreX = static_cast<int32_t>(FWidth * (0.12 + 0.76 * journey));
    const int32_t centreY =
        static_cast<int32_t>(FHeight * 0.36 - std::sin(journey * Pi) * FHeight * 0.16);
    // Phase 0.25 gives a terminator of 0 and lights dx 0..half, the right half. Phase 0.5 gives -1
    // and, as waning, lights -half..half, the full disc. Phase 0.75 lights -half..0, the left
    // half.
    const double terminator = std::cos(2 * Pi * FMoonPhase);
    const bool waxing = FMoonPhase < 0.5;
    const uint32_t litColour = Rgb(246, 240, 214);
    const uint32_t darkColour = Rgb(38, 42, 66);  // earthshine
    for (int32_t dy = -radius; dy <= radius; ++dy) {
        const int32_t y = centreY + dy;
        if (y < 0 || y >= FHeight)
            continue;
        const double half = std::sqrt(static_cast<double>(radius * radius - dy * dy));
        // The lit part of this row: right of the terminator while waxing, left while waning.
        const double litFrom = waxing ? half * terminator : -half;
        const double litTo = waxing ? half : -half * terminator;
        const int32_t from = static_cast<int32_t>(-half);
        const int32_t to = static_cast<int32_t>(half);
        for (int32_t dx = from; dx <= to; ++dx) {
            const int32_t x = centreX + dx;
            if (x < 0 || x >= FWidth)
                continue;
            // Limb darkening runs from 1 at the centre to 0.72 at the rim; max keeps the root's
            // argument from going negative at the ends of a row.
            const double limb =
                0.72 +
                0.28 * std::sqrt(std::max(
                           0.0, 1.0 - (dx * dx + dy * dy) / static_cast<double>(radius * radius)));
            const bool lit = dx >= litFrom && dx <= litTo;
            FPixels[static_cast<size_t>(y) * FWidth + x] =
                Scaled(lit ? litColour : darkColour, limb);
        }
    }
}

void TTapestryScene::Present(HDC dc) const {
    if (FBufferDc)
        BitBlt(dc, 0, 0, FWidth, FHeight, FBufferDc, 0, 0, SRCCOPY);
}
