#include "MoonPhase.h"

#include <cmath>

namespace {

constexpr double SynodicMonthDays = 29.530588853;
// The new moon of 6 January 2000, 18:14 UTC, in days since 1 January 1970.
constexpr double ReferenceNewMoon = 10957.0 + 5.0 + (18 * 60 + 14) / 1440.0;
constexpr double Pi = 3.14159265358979323846;

}  // namespace

double UnixDaysOf(long long unixSeconds) {
    return static_cast<double>(unixSeconds) / 86400.0;
}

double MoonPhaseAt(double unixDays) {
    double phase = std::fmod((unixDays - ReferenceNewMoon) / SynodicMonthDays, 1.0);
    if (phase < 0)
        phase += 1.0;
    return phase >= 1.0 ? 0.0 : phase;
}

double LitShareOf(double phase) {
    return (1.0 - std::cos(2 * Pi * phase)) / 2;
}

const char* PhaseNameOf(double phase) {
    // Eight names, each centred on its moment: new at 0, first quarter at 0.25, and so on.
    static const char* const Names[] = {"new moon",       "waxing crescent", "first quarter",
                                        "waxing gibbous", "full moon",       "waning gibbous",
                                        "last quarter",   "waning crescent"};
    const int index = static_cast<int>(std::floor(phase * 8 + 0.5)) % 8;
    return Names[index < 0 ? 0 : index];
}
