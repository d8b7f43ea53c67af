/*
 * Runs SettingsFromStored over a table of stored values and checks the speed, star density and
 * sound it gives. Each stored value comes with a flag saying it is present, and absent values take
 * the defaults 5, 5 and sound on.
 */
#include <gtest/gtest.h>

#include "SaverSettings.h"

namespace {

struct TSettingsCase {
    const char* What;
    TStoredSettings Stored;
    TSaverSettings Expected;
};

// Speed and density are clamped into 1..10, so 0 becomes 1, and 11 or 4000000000 becomes 10.
const TSettingsCase SettingsCases[] = {
    {"nothing stored: the defaults", {}, {5, 5, true}},
    {"values in range", {true, 8, true, 2, true, 0}, {8, 2, false}},
    {"the bounds themselves", {true, 1, true, 10, true, 1}, {1, 10, true}},
    {"zero is below the range", {true, 0, true, 0, false, 0}, {1, 1, true}},
    {"too large", {true, 11, true, 4000000000u, false, 0}, {10, 10, true}},
    {"any non-zero sound is on", {false, 0, false, 0, true, 7}, {5, 5, true}},
};

TEST(SaverSettings, StoredValuesAreClampedOrDefaulted) {
    for (const TSettingsCase& test : SettingsCases) {
        SCOPED_TRACE(test.What);
        const TSaverSettings settings = SettingsFromStored(test.Stored);
        EXPECT_EQ(settings.Speed, test.Expected.Speed);
        EXPECT_EQ(settings.StarDensity, test.Expected.StarDensity);
        EXPECT_EQ(settings.Sound, test.Expected.Sound);
    }
}

}  // namespace
