// A stand-in for the Display control panel (desk.cpl) in the test prefixes: its screen-saver
// installer entry records how it was called, so that a test can check the exact argument and
// the current folder that the setup's launch gave it. The record goes to the file named by the
// environment variable LT_DESK_CPL_LOG, or to C:\desk-cpl-calls.txt, one call as:
//   argument=<the text after the entry name>
//   folder=<the current folder>
//   command=<the command line of the process (rundll32.exe) that called the entry>
//   parent=<the file name of the program that started that process, or "?" when it has
//          ended already>: explorer.exe when setup had the desktop's shell start it
// written in one piece, so a reader never sees half a call.

#include <windows.h>

#include <tlhelp32.h>

#include <string>

namespace {

// The file name of the program that started this process, while it still runs.
std::string ParentProgram() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return "?";
    const DWORD self = GetCurrentProcessId();
    DWORD parent = 0;
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
        if (entry.th32ProcessID == self)
            parent = entry.th32ParentProcessID;
    std::string name = "?";
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32First(snapshot, &entry); more && parent;
         more = Process32Next(snapshot, &entry))
        if (entry.th32ProcessID == parent)
            name = entry.szExeFile;
    CloseHandle(snapshot);
    return name;
}

void RecordCall(const std::string& argument) {
    char logPath[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableA("LT_DESK_CPL_LOG", logPath, sizeof(logPath));
    const std::string path =
        length > 0 && length < sizeof(logPath) ? logPath : "C:\\desk-cpl-calls.txt";
    char folder[MAX_PATH] = {};
    GetCurrentDirectoryA(sizeof(folder), folder);

    const std::string record = "argument=" + argument + "\r\nfolder=" + folder +
                               "\r\ncommand=" + GetCommandLineA() +
                               "\r\nparent=" + ParentProgram() + "\r\n";
    HANDLE file = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(file, record.data(), static_cast<DWORD>(record.size()), &written, nullptr);
    CloseHandle(file);
}

}  // namespace

extern "C" __declspec(dllexport) void CALLBACK
    InstallScreenSaverA(HWND, HINSTANCE, LPSTR argument, int) {
    RecordCall(argument ? argument : "");
}

// The entry that Wine's rundll32 calls: the argument arrives as UTF-16.
extern "C" __declspec(dllexport) void CALLBACK
    InstallScreenSaverW(HWND, HINSTANCE, LPWSTR argument, int) {
    std::string text;
    if (argument && *argument) {
        const int size = WideCharToMultiByte(CP_ACP, 0, argument, -1, nullptr, 0, nullptr, nullptr);
        text.resize(size > 0 ? size : 1);
        WideCharToMultiByte(CP_ACP, 0, argument, -1, text.data(), size, nullptr, nullptr);
        text.resize(text.find('\0'));
    }
    RecordCall(text);
}
