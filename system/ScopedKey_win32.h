#pragma once
// One open registry key, closed exactly once by its owner.

#include <windows.h>

class TScopedKey {
public:
    TScopedKey() = default;
    ~TScopedKey() {
        if (FKey)
            RegCloseKey(FKey);
    }
    TScopedKey(const TScopedKey&) = delete;  // a copy would close twice
    TScopedKey& operator=(const TScopedKey&) = delete;
    HKEY Get() const { return FKey; }
    HKEY* Receive() { return &FKey; }  // out-parameter of RegOpenKeyExA / RegCreateKeyExA

private:
    HKEY FKey = nullptr;
};
