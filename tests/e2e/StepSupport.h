#pragma once
// What every kind of step shares: failing with a message, reading a step's fields, waiting for
// an expectation to come true, and the small text helpers the checks print with.

#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Scenario.h"

// How long a step waits for what it expects before it fails; generous, since a loaded machine
// may be slow, and a passing step waits only as long as it takes; stretched by TimeScale().
DWORD StepTimeLimitMs();
constexpr DWORD PollIntervalMs = 20;

[[noreturn]] void Fail(const std::string& message);

// Polls `probe` until it reports nothing wrong; fails with its last report at the time limit.
void Eventually(const std::function<std::string()>& probe);

// The step's field at `index`; fails naming the step when it has fewer fields.
const std::string& Field(const TStep& step, size_t index);
// The field, or `fallback` when the step has fewer fields.
std::string OptionalField(const TStep& step, size_t index, const std::string& fallback);

int ParseNumber(const std::string& text);

// The names of the keys right below an open registry key.
std::vector<std::string> SubkeyNames(HKEY key);
std::string Lower(std::string text);

// One kind of step: its keyword and what playing it does.
using TStepHandler = std::function<void(const TStep&)>;
using TStepHandlers = std::map<std::string, TStepHandler>;
