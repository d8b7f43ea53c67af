#pragma once
// Text that the system wrote into a buffer of known size: up to its first zero, or the whole
// buffer when it left none (a registry value need not end in one). Portable; any thread.

#include <cstddef>
#include <cstring>
#include <string>

inline std::string TextUpToZero(const char* buffer, size_t size) {
    const void* zero = std::memchr(buffer, 0, size);
    return std::string(buffer,
                       zero ? static_cast<size_t>(static_cast<const char*>(zero) - buffer) : size);
}
