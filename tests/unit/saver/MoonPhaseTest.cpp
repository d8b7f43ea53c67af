#include <gtest/gtest.h>

#include <string>

#include "MoonPhase.h"

namespace {

// Seconds since 1970 of a UTC date and time (days from civil, proleptic Gregorian).
long long UnixSeconds(int year, int month, int day, int hour, int minute) {
    year -= month <= 2;
    const long long era = (year >= 0 ? year : year - 399) / 400;
    const long long yearOfEra = year - era * 400;
    const long long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    const long long days = era * 146097 + dayOfEra - 719468;
    return days * 86400 + hour * 3600 + minute * 60;
}

struct TMoonCase {
    int Year, Month, Day, Hour, Minute;  // UTC of a published phase
    double Phase;                        // 0 new, 0.25 first quarter, 0.5 full, 0.75 last
    const char* Name;
};

// Published moments of the true phases; the mean month stays within 2% of a cycle of them.
const TMoonCase MoonCases[] = {
    {2000, 1, 6, 18, 14, 0.0, "new moon"},
    {2024, 1, 25, 17, 54, 0.5, "full moon"},
    {2024, 4, 8, 18, 21, 0.0, "new moon"},
    {2024, 9, 11, 6, 6, 0.25, "first quarter"},
    {2025, 3, 14, 6, 55, 0.5, "full moon"},
    {1997, 10, 1, 16, 52, 0.0, "new moon"},  // before the reference new moon
};

TEST(MoonPhase, FollowsTheSynodicMonth) {
    for (const TMoonCase& test : MoonCases) {
        SCOPED_TRACE(std::to_string(test.Year) + "-" + std::to_string(test.Month) + "-" +
                     std::to_string(test.Day));
        const double phase = MoonPhaseAt(
            UnixDaysOf(UnixSeconds(test.Year, test.Month, test.Day, test.Hour, test.Minute)));
        EXPECT_GE(phase, 0.0);
        EXPECT_LT(phase, 1.0);
        double off = phase - test.Phase;
        off -= static_cast<double>(static_cast<long long>(off + (off < 0 ? -0.5 : 0.5)));
        EXPECT_NEAR(off, 0.0, 0.02);
        EXPECT_STREQ(PhaseNameOf(phase), test.Name);
    }
}

TEST(MoonPhase, LitShareFromNewToFull) {
    EXPECT_NEAR(LitShareOf(0.0), 0.0, 1e-9);
    EXPECT_NEAR(LitShareOf(0.25), 0.5, 1e-9);
    EXPECT_NEAR(LitShareOf(0.5), 1.0, 1e-9);
    EXPECT_NEAR(LitShareOf(0.75), 0.5, 1e-9);
    EXPECT_STREQ(PhaseNameOf(0.99), "new moon");  // the cycle wraps at the last name
    EXPECT_STREQ(PhaseNameOf(0.1), "waxing crescent");
    EXPECT_STREQ(PhaseNameOf(0.9), "waning crescent");
}

}  // namespace
