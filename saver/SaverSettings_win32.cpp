/*
 * Reads and writes the settings as three numbers under one per-user registry key. Loading gathers
 * whatever values can be read and leaves the defaults and the clamping to SettingsFromStored, so a
 * key that cannot be opened simply gives the defaults.
 */
#include "SaverSettings_win32.h"

#include <windows.h>

#include "ScopedKey_win32.h"

namespace {

const char SpeedValue[] = "Speed";
const char StarDensityValue[] = "StarDensity";
const char SoundValue[] = "Sound";

// A REG_DWORD value; false when it is missing or of another type or size.
bool ReadNumber(HKEY key, const char* name, uint32_t& value) {
    DWORD type = 0;
    DWORD data = 0;
    DWORD size = sizeof(data);
    // A value longer than four bytes makes the query fail with ERROR_MORE_DATA, and a four-byte
    // value of another type fails the type check, so only a real REG_DWORD fills `value`.
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof(data))
        return false;
    value = data;
    return true;
}

bool WriteNumber(HKEY key, const char* name, uint32_t value) {
    const DWORD data = value;
    return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data),
                          sizeof(data)) == ERROR_SUCCESS;
}

}  // namespace

TSaverSettings LoadSaverSettings() {
    TStoredSettings stored;
    TScopedKey key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, SaverSettingsKey, 0, KEY_READ, key.Receive()) ==
        ERROR_SUCCESS) {
        stored.HasSpeed = ReadNumber(key.Get(), SpeedValue, stored.Speed);
        stored.HasStarDensity = ReadNumber(key.Get(), StarDensityValue, stored.StarDensity);
        stored.HasSound = ReadNumber(key.Get(), SoundValue, stored.Sound);
    }
    return SettingsFromStored(stored);
}

bool SaveSaverSettings(const TSaverSettings& settings) {
    TScopedKey key;
    // RegCreateKeyExA opens the key when it exists and creates it otherwise, so the first save
    // works too.
    if (RegCreateKeyExA(HKEY_CURRENT_USER, SaverSettingsKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_WRITE, nullptr, key.Receive(), nullptr) != ERROR_SUCCESS)
        return false;
    bool written = WriteNumber(key.Get(), SpeedValue, static_cast<uint32_t>(settings.Speed));
    // `&=` rather than `&&`, so each remaining value is still written after one fails.
    written &=
        WriteNumber(key.Get(), StarDensityValue, static_cast<uint32_t>(settings.StarDensity));
    written &= WriteNumber(key.Get(), SoundValue, settings.Sound ? 1u : 0u);
    return written;
}
