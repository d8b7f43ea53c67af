#pragma once
// The user's choices for the screen saver and their bounds. Stored per user, under
// HKEY_CURRENT_USER (SaverSettings_win32.cpp); values from the registry are clamped here, so a
// damaged value gives a usable setting, never a broken picture. Portable.

#include <cstdint>

constexpr int32_t MinSpeed = 1;
constexpr int32_t MaxSpeed = 10;
constexpr int32_t MinStarDensity = 1;
constexpr int32_t MaxStarDensity = 10;

struct TSaverSettings {
    int32_t Speed = 5;        // how fast the band scrolls and the stars drift, MinSpeed..MaxSpeed
    int32_t StarDensity = 5;  // how many stars, MinStarDensity..MaxStarDensity
    bool Sound = true;        // the chime when the full-screen saver starts
};

// Values read from storage, each possibly missing (`has...` false) or out of range.
struct TStoredSettings {
    bool HasSpeed = false;
    uint32_t Speed = 0;
    bool HasStarDensity = false;
    uint32_t StarDensity = 0;
    bool HasSound = false;
    uint32_t Sound = 0;
};

// The settings the stored values stand for: missing values take the defaults, numbers are
// clamped into their range, any non-zero sound value is "on".
TSaverSettings SettingsFromStored(const TStoredSettings& stored);
