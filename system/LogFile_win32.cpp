#include "LogFile_win32.h"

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
    const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
    BY_HANDLE_FILE_INFORMATION facts = {};
    bool ours =
        GetFileInformationByHandle(file, &facts) != FALSE &&
        !(facts.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) &&
        facts.nNumberOfLinks <= 1;
    if (ours && existed && (facts.nFileSizeLow != 0 || facts.nFileSizeHigh != 0)) {
        // An earlier log of this program begins with its header; anything else is not ours.
        std::string start(header.size(), '\0');
        DWORD read = 0;
        ours = ReadFile(file, &start[0], static_cast<DWORD>(start.size()), &read, nullptr) &&
               read == start.size() && start == header;
    }
    if (!ours) {
        CloseHandle(file);
        return TLogOpening::Refused;
    }
    SetFilePointer(file, 0, nullptr, FILE_END);
    FFile = file;
    if (existed && (facts.nFileSizeLow != 0 || facts.nFileSizeHigh != 0))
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
