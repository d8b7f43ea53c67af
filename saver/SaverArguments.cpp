#include "SaverArguments.h"

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

const char* SkipBlanks(const char* text) {
    while (IsBlank(*text))
        ++text;
    return text;
}

// Past the program's name: a quoted name ends at its closing quote, a bare one at a blank.
const char* SkipProgramName(const char* text) {
    text = SkipBlanks(text);
    if (*text == '"') {
        ++text;
        while (*text && *text != '"')
            ++text;
        if (*text == '"')
            ++text;
    } else {
        while (*text && !IsBlank(*text))
            ++text;
    }
    return text;
}

// A decimal window handle; 0 when none is there or it does not fit.
uint64_t ReadWindowNumber(const char* text) {
    uint64_t value = 0;
    bool any = false;
    for (; *text >= '0' && *text <= '9'; ++text) {
        const uint64_t digit = static_cast<uint64_t>(*text - '0');
        if (value > (UINT64_MAX - digit) / 10)
            return 0;
        value = value * 10 + digit;
        any = true;
    }
    if (*text && !IsBlank(*text))
        return 0;  // "12ab" is no handle
    return any ? value : 0;
}

}  // namespace

TSaverCommand ParseSaverCommandLine(const char* commandLine) {
    TSaverCommand command;
    if (!commandLine)
        return command;
    const char* text = SkipBlanks(SkipProgramName(commandLine));
    if (*text == '\0')
        return command;  // no argument: the settings, as the system does when opening a .scr
    if (*text == '/' || *text == '-')
        ++text;
    const char letter = (*text >= 'A' && *text <= 'Z') ? static_cast<char>(*text + 32) : *text;
    if (letter == '\0') {
        command.Mode = TSaverMode::None;
        return command;
    }
    ++text;
    if (*text && *text != ':' && !IsBlank(*text)) {
        command.Mode = TSaverMode::None;  // a longer word, not one of the letters
        return command;
    }
    if (*text == ':')
        ++text;
    command.Window = ReadWindowNumber(SkipBlanks(text));
    switch (letter) {
        case 's':
            command.Mode = TSaverMode::FullScreen;
            break;
        case 'c':
            command.Mode = TSaverMode::Settings;
            break;
        case 'p':
        case 'l':
            // Nothing to draw into without a window.
            command.Mode = command.Window ? TSaverMode::Preview : TSaverMode::None;
            break;
        default:
            command.Mode = TSaverMode::None;
            break;
    }
    return command;
}
