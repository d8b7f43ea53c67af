#pragma once
// A plain-text log at a path the administrator names (/LOG=FILE), written by an elevated program:
// it must never become a way to overwrite another file. The file is opened without following a
// link planted at its name; a reparse point, a file with more than one name (a hard link), a
// folder and an existing file that is not a log of this program are refused and left untouched.
// A log of this program (its first line begins with the program's header) is added to. Lines
// end in CR LF, in the system's ANSI code page. One thread.

#include <windows.h>

#include <initializer_list>
#include <string>
#include <string_view>

enum class TLogOpening {
    Opened,
    Refused,  // a link, a file of someone else's, a folder: untouched
    Failed,   // cannot be created or opened (no such folder, no rights, in use)
};

// Keeps the log at `path` as `oldPath` (replacing the one kept before) so that a run starts a
// new log. True when there was none, or it was renamed; false when either name holds something
// that is not a log of this program (`header`), which stays untouched.
bool RotateLog(const std::string& path, const std::string& oldPath, const std::string& header);


class TLogFile {
public:
    TLogFile() = default;
    ~TLogFile();
    TLogFile(const TLogFile&) = delete;  // one handle, closed once
    TLogFile& operator=(const TLogFile&) = delete;

    // Creates `path`, or opens a log of this program there to add to it; `header` is the text
    // every log of this program begins with, and the first line written to a new one.
    TLogOpening Open(const std::string& path, const std::string& header);
    bool IsOpen() const { return FFile != INVALID_HANDLE_VALUE; }
    // One line made of `parts`, written one after the other; nothing while no file is open.
    void Line(std::initializer_list<std::string_view> parts);

private:
    HANDLE FFile = INVALID_HANDLE_VALUE;
};

// The log of one run of a program: the file `requested` names (/LOG=FILE), or when it is empty
// `defaultName` in the user's temporary folder, the previous run's log kept there first as
// `previousName` (RotateLog). Opened as TLogFile::Open does.
TLogOpening OpenRunLog(TLogFile& log,
                       const std::string& requested,
                       const char* defaultName,
                       const char* previousName,
                       const std::string& header);
