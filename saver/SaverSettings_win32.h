#pragma once
// The screen saver's settings in the current user's registry: REG_DWORD values "Speed",
// "StarDensity" and "Sound" under SaverSettingsKey of HKEY_CURRENT_USER.
// Missing or damaged values read as the defaults (SaverSettings.h).

#include "ProductIdentity.h"
#include "SaverSettings.h"

TSaverSettings LoadSaverSettings();
// True when every value was written.
bool SaveSaverSettings(const TSaverSettings& settings);
