#pragma once
// How many times slower than an ordinary machine the runs go: LT_E2E_TIME_SCALE, a whole
// factor from 2 to 100, set where everything crawls (the emulated machine); 1 otherwise.
// Every time limit of the driver is stretched by it.

#include <windows.h>

DWORD TimeScale();
