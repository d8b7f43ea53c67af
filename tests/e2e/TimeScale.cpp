/*
 * Reads LT_E2E_TIME_SCALE; an unset, unparsable or out-of-range value gives 1.
 */
#include "TimeScale.h"

#include <cstdlib>

DWORD TimeScale() {
    const char* scale = std::getenv("LT_E2E_TIME_SCALE");
    const long factor = scale ? std::strtol(scale, nullptr, 10) : 1;
    return factor > 1 && factor <= 100 ? static_cast<DWORD>(factor) : 1;
}
