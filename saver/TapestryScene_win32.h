#pragma once
// The night-sky tapestry, drawn into a back buffer and shown in one copy (double-buffered GDI):
// a sky that darkens upwards, drifting and twinkling stars, a woven band that slowly scrolls
// along a gentle wave, and the moon in the phase it is given. A frame depends only on the time
// since the start, so frames stay smooth however late the timer comes. UI thread.

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "SaverSettings.h"

class TTapestryScene {
public:
    // `texturePath`: the band's picture (a BMP file); the scene weaves a plain band of its own
    // when it is empty or cannot be read.
    TTapestryScene(const TSaverSettings& settings,
                   double moonPhase,
                   const std::string& texturePath);
    ~TTapestryScene();
    TTapestryScene(const TTapestryScene&) = delete;  // owns a device context and a bitmap
    TTapestryScene& operator=(const TTapestryScene&) = delete;

    // Makes the buffers for a picture of this size; false when they cannot be made (nothing is
    // drawn then). Cheap when the size is unchanged.
    bool Resize(int32_t width, int32_t height);
    // Draws the frame `elapsedMs` after the start into the back buffer.
    void Render(uint32_t elapsedMs);
    // Copies the back buffer to `dc` at 0,0.
    void Present(HDC dc) const;
    bool UsesTextureFile() const { return FTextureFromFile; }

private:
    struct TStar {
        float X, Y;     // position at time 0
        float Depth;    // 0.3 far .. 1 near: speed and brightness
        float Twinkle;  // phase of its twinkle
    };

    void LoadTexture(const std::string& path);
    void WeavePlainTexture();
    void MakeSky();
    void MakeStars();
    void DrawStars(double seconds);
    void DrawBand(double seconds);
    void DrawMoon(double seconds);
    uint32_t NextRandom();

    TSaverSettings FSettings;
    double FMoonPhase;
    std::vector<uint32_t> FTexture;  // 0x00RRGGBB, top row first
    int32_t FTextureWidth = 0;
    int32_t FTextureHeight = 0;
    bool FTextureFromFile = false;

    int32_t FWidth = 0;
    int32_t FHeight = 0;
    HDC FBufferDc = nullptr;
    HBITMAP FBuffer = nullptr;
    HGDIOBJ FOldBitmap = nullptr;
    uint32_t* FPixels = nullptr;  // the back buffer's bits, top row first
    std::vector<uint32_t> FSky;   // the sky without stars, copied in at each frame
    std::vector<TStar> FStars;
    uint32_t FRandom = 0x2545F491u;
};
