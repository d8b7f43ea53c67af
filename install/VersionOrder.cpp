#include "VersionOrder.h"

#include <cstdint>

namespace {

// Reads the next field from `text` at `at` into `value`, leading zeros and all (a field is at
// most 9 digits, so no version an installer writes overflows it). False when the text is not
// a version: an empty field, a character other than a digit or a dot, too many digits.
bool NextField(std::string_view text, size_t& at, uint32_t& value) {
    value = 0;
    size_t digits = 0;
    while (at < text.size() && text[at] != '.') {
        const char c = text[at++];
        if (c < '0' || c > '9' || ++digits > 9)
            return false;
        value = value * 10 + static_cast<uint32_t>(c - '0');
    }
    if (digits == 0)
        return false;
    if (at < text.size())
        at++;                                       // the dot
    return at < text.size() || text.back() != '.';  // "1." has an empty last field
}

bool IsVersion(std::string_view text) {
    size_t at = 0;
    uint32_t value = 0;
    while (at < text.size()) {
        if (!NextField(text, at, value))
            return false;
    }
    return !text.empty();
}

}  // namespace

TVersionOrder CompareInstalledVersion(std::string_view installed, std::string_view ours) {
    if (!IsVersion(installed) || !IsVersion(ours))
        return TVersionOrder::Older;
    size_t a = 0, b = 0;
    while (a < installed.size() || b < ours.size()) {
        uint32_t left = 0, right = 0;
        if (a < installed.size())
            NextField(installed, a, left);
        if (b < ours.size())
            NextField(ours, b, right);
        if (left != right)
            return left > right ? TVersionOrder::Newer : TVersionOrder::Older;
    }
    return TVersionOrder::Same;
}
