/*
 * Shared plumbing for steps: a failure travels as a thrown TStepFailure, and Eventually retries a
 * probe until the scaled time limit.
 */
#include "StepSupport.h"

#include <cstdlib>

#include "TimeScale.h"
#include "WindowProbe.h"

void Fail(const std::string& message) {
    throw TStepFailure{message};
}

DWORD StepTimeLimitMs() {
    constexpr DWORD BaseLimitMs = 20000;
    return BaseLimitMs * TimeScale();
}

void Eventually(const std::function<std::string()>& probe) {
    // The elapsed time is an unsigned difference of GetTickCount values, so it stays right across
    // the counter's wraparound. The probe always runs at least once.
    const DWORD start = GetTickCount();
    for (;;) {
        const std::string problem = probe();
        if (problem.empty())
            return;
        if (GetTickCount() - start > StepTimeLimitMs())
            Fail(problem);
        Sleep(PollIntervalMs);
    }
}

const std::string& Field(const TStep& step, size_t index) {
    if (index >= step.Fields.size())
        Fail(step.Keyword + " needs " + std::to_string(index + 1) + " field(s)");
    return step.Fields[index];
}

std::string OptionalField(const TStep& step, size_t index, const std::string& fallback) {
    return index < step.Fields.size() ? step.Fields[index] : fallback;
}

int ParseNumber(const std::string& text) {
    char* end = nullptr;
    // Base 0 accepts decimal, "0x" hexadecimal and leading-zero octal. Empty text or trailing
    // characters fail, so "12a" is rejected.
    const long value = std::strtol(text.c_str(), &end, 0);
    if (text.empty() || *end)
        Fail("not a number: " + Quoted(text));
    return static_cast<int>(value);
}

std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return text;
}

std::vector<std::string> SubkeyNames(HKEY key) {
    std::vector<std::string> names;
    for (DWORD index = 0;; ++index) {
        char name[256];
        DWORD nameLength = sizeof(name);
        // Enumeration ends at the first index that does not succeed, which includes the end of the
        // list.
        if (RegEnumKeyExA(key, index, name, &nameLength, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        names.push_back(name);
    }
    return names;
}
