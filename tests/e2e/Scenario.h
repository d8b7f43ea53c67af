#pragma once
// A scenario is a table of steps, one a line: a keyword and its fields, separated by '|'.
// Blank lines and lines starting with '#' are comments. Example:
//   press    | next
//   expect-page | 1

#include <istream>
#include <string>
#include <vector>

struct TStep {
    int Line = 0;
    std::string Keyword;
    std::vector<std::string> Fields;  // trimmed
};

std::vector<TStep> ReadScenario(std::istream& in);

// Why a step failed, with what was seen instead.
struct TStepFailure {
    std::string Message;
};
