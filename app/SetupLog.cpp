#include "SetupLog.h"

TSetupLog::~TSetupLog() {
    if (FFile != INVALID_HANDLE_VALUE)
        CloseHandle(FFile);
}

bool TSetupLog::Open(const std::string& path) {
    FFile = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
    return FFile != INVALID_HANDLE_VALUE;
}

void TSetupLog::Line(std::initializer_list<std::string_view> parts) {
    if (FFile == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    for (std::string_view part : parts)
        WriteFile(FFile, part.data(), static_cast<DWORD>(part.size()), &written, nullptr);
    WriteFile(FFile, "\r\n", 2, &written, nullptr);
}
