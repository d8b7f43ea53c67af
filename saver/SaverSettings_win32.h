#pragma once
// The screen saver's settings in the current user's registry: REG_DWORD values "Speed",
// "StarDensity" and "Sound" under HKEY_CURRENT_USER\Software\Tarvik\Lunar tapestry\1.0.
// Missing or damaged values read as the defaults (SaverSettings.h).

#include "SaverSettings.h"

constexpr char SaverSettingsKey[] = "Software\\Tarvik\\Lunar tapestry\\1.0";

TSaverSettings LoadSaverSettings();
// True when every value was written.
bool SaveSaverSettings(const TSaverSettings& settings);
