#pragma once
// A count in decimal digits, as std::to_string writes it, without the library's conversion
// code and digit tables (a good part of a small program). Portable; any thread.

#include <cstdint>
#include <string>

inline std::string DecimalText(uint32_t value) {
    char digits[10];  // 4294967295 at most
    char* first = digits + sizeof(digits);
    do {
        *--first = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    return std::string(first, digits + sizeof(digits));
}
