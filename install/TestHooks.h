#pragma once
// Test builds only (never the release): numbers the end-to-end scenarios hand to setup through
// its environment, to slow its extraction down or to end it abruptly after a given step.

#ifdef LT_TEST_HOOKS
#include <windows.h>

#include <cstdint>

// The decimal number in the environment variable `name`, held below `limit`; 0 when unset.
inline uint32_t TestHookNumber(const char* name, uint32_t limit) {
    char text[16];
    const DWORD length = GetEnvironmentVariableA(name, text, sizeof(text));
    if (length == 0 || length >= sizeof(text))
        return 0;
    uint32_t number = 0;
    for (DWORD i = 0; i < length && text[i] >= '0' && text[i] <= '9' && number < limit; i++)
        number = number * 10 + static_cast<uint32_t>(text[i] - '0');
    return number;
}
#endif
