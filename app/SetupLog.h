#pragma once
// The plain-text log that /LOG=FILE asks for: one line per event, CR LF, in the system's ANSI
// code page. Without a file it takes every line and writes nothing.

#include <windows.h>

#include <initializer_list>
#include <string>
#include <string_view>

class TSetupLog {
public:
    TSetupLog() = default;
    ~TSetupLog();
    TSetupLog(const TSetupLog&) = delete;
    TSetupLog& operator=(const TSetupLog&) = delete;

    // Creates (or empties) `path`; false when it cannot be written.
    bool Open(const std::string& path);
    // One line made of `parts`, written one after the other.
    void Line(std::initializer_list<std::string_view> parts);

private:
    HANDLE FFile = INVALID_HANDLE_VALUE;
};
