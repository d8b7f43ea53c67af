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

void TSetupLog::Line(const std::string& text) {
    if (FFile == INVALID_HANDLE_VALUE)
        return;
    const std::string line = text + "\r\n";
    DWORD written = 0;
    WriteFile(FFile, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}
