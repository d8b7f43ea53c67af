/*
 * Maps stored registry values onto usable settings.
 */
#include "SaverSettings.h"

namespace {

// Takes the value unsigned, so a huge DWORD clamps high: 0 gives 1 and 4294967295 gives 10. The
// bounds are positive, so casting them keeps their order.
int32_t Clamped(uint32_t value, int32_t low, int32_t high) {
    if (value < static_cast<uint32_t>(low))
        return low;
    if (value > static_cast<uint32_t>(high))
        return high;
    return static_cast<int32_t>(value);
}

}  // namespace

TSaverSettings SettingsFromStored(const TStoredSettings& stored) {
    TSaverSettings settings;
    if (stored.HasSpeed)
        settings.Speed = Clamped(stored.Speed, MinSpeed, MaxSpeed);
    if (stored.HasStarDensity)
        settings.StarDensity = Clamped(stored.StarDensity, MinStarDensity, MaxStarDensity);
    if (stored.HasSound)
        settings.Sound = stored.Sound != 0;
    return settings;
}
