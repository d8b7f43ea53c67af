#pragma once
// The plain-text log that /LOG=FILE asks for: one line per event, CR LF, in the system's ANSI
// code page. Without a file it takes every line and writes nothing.

#include <windows.h>

#include <string>

class TSetupLog {
public:
    TSetupLog() = default;
    ~TSetupLog();
    TSetupLog(const TSetupLog&) = delete;
    TSetupLog& operator=(const TSetupLog&) = delete;

    // Creates (or empties) `path`; false when it cannot be written.
    bool Open(const std::string& path);
    void Line(const std::string& text);

private:
    HANDLE FFile = INVALID_HANDLE_VALUE;
};
