#include "LogFile_win32.h"

namespace {

// True when `file` is a plain file with one name whose text begins with `header` (an empty file
// too, when `emptyIsOurs`): a log of this program. Reads from the file's current position.
bool IsOwnLog(HANDLE file, const std::string& header, bool emptyIsOurs) {
    BY_HANDLE_FILE_INFORMATION facts = {};
    if (GetFileInformationByHandle(file, &facts) == FALSE ||
        (facts.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) ||
        facts.nNumberOfLinks > 1)
        return false;
    if (facts.nFileSizeLow == 0 && facts.nFileSizeHigh == 0)
        return emptyIsOurs;
    // An earlier log of this program begins with its header; anything else is not ours.
    std::string start(header.size(), '\0');
    DWORD read = 0;
    return ReadFile(file, &start[0], static_cast<DWORD>(start.size()), &read, nullptr) &&
           read == start.size() && start == header;
}

// Whether `path` holds nothing, or a log of this program (never following a link there).
bool IsAbsentOrOwnLog(const std::string& path, const std::string& header) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_NOT_FOUND;
    const bool ours = IsOwnLog(file, header, true);
    CloseHandle(file);
    return ours;
}

}  // namespace

bool RotateLog(const std::string& path, const std::string& oldPath, const std::string& header) {
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        return true;  // a first run: nothing to keep
    // Only a log of ours is renamed, and only over a log of ours: a file of the user's (or a
    // link) planted at either name stays as it is, and the opening then refuses it.
    return IsAbsentOrOwnLog(path, header) && IsAbsentOrOwnLog(oldPath, header) &&
           MoveFileExA(path.c_str(), oldPath.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
}

TLogOpening OpenRunLog(TLogFile& log,
                       const std::string& requested,
                       const char* defaultName,
                       const char* previousName,
                       const std::string& header) {
    if (!requested.empty())
        return log.Open(requested, header);
    char buffer[MAX_PATH + 1];
    const DWORD length = GetTempPathA(sizeof(buffer), buffer);
    if (length == 0 || length >= sizeof(buffer))
        return TLogOpening::Failed;
    const std::string folder(buffer, length);
    const std::string path = folder + defaultName;
    // Once a run, before the first line: the previous run's log is kept, the one before it goes.
    RotateLog(path, folder + previousName, header);
    return log.Open(path, header);
}

TLogFile::~TLogFile() {
    if (FFile != INVALID_HANDLE_VALUE)
        CloseHandle(FFile);
}

TLogOpening TLogFile::Open(const std::string& path, const std::string& header) {
    // The link itself is opened, never what it points at; nothing is truncated.
    HANDLE file =
        CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return TLogOpening::Failed;
    if (!IsOwnLog(file, header, true)) {
        CloseHandle(file);
        return TLogOpening::Refused;
    }
    FFile = file;
    if (SetFilePointer(file, 0, nullptr, FILE_END) != 0)
        Line({""});  // a blank line between two runs
    Line({header});
    return TLogOpening::Opened;
}

void TLogFile::Line(std::initializer_list<std::string_view> parts) {
    if (FFile == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    for (std::string_view part : parts)
        WriteFile(FFile, part.data(), static_cast<DWORD>(part.size()), &written, nullptr);
    WriteFile(FFile, "\r\n", 2, &written, nullptr);
}
