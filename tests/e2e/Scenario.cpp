/*
 * Turns scenario text into steps. Each line is trimmed, and blank and '#' lines are skipped. The
 * rest is split at every '|' into a keyword and trimmed fields, and the source line number is kept
 * for messages.
 */
#include "Scenario.h"

namespace {

std::string Trim(const std::string& text) {
    const char* const blanks = " \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace

std::vector<TStep> ReadScenario(std::istream& in) {
    std::vector<TStep> steps;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        line = Trim(line);
        if (line.empty() || line[0] == '#')
            continue;
        TStep step;
        step.Line = number;
        size_t start = 0;
        for (;;) {
            const size_t bar = line.find('|', start);
            std::string field = Trim(line.substr(start, bar - start));
            // Only the text before the first bar becomes the keyword. A line without bars is a
            // keyword with no fields, and "a||b" gives the keyword "a" and the fields "" and "b".
            if (step.Keyword.empty() && start == 0)
                step.Keyword = field;
            else
                step.Fields.push_back(field);
            if (bar == std::string::npos)
                break;
            start = bar + 1;
        }
        steps.push_back(step);
    }
    return steps;
}
