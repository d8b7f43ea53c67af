#pragma once
// The moon's phase for a moment, from the mean synodic month counted from a known new moon.
// The true new moon wanders up to about 14 hours from the mean one, under 2% of a cycle: more
// than exact enough for a picture. Portable, no state.

// Days since 1 January 1970 00:00 UTC, fractions included.
double UnixDaysOf(long long unixSeconds);

// Where the moon is in its cycle: 0 new, 0.25 first quarter, 0.5 full, 0.75 last quarter;
// always in [0, 1).
double MoonPhaseAt(double unixDays);

// The share of the disc that is lit, 0..1.
double LitShareOf(double phase);

// A name for the phase: "new moon", "waxing crescent", ... "waning crescent".
const char* PhaseNameOf(double phase);
