/*
 * Plays the crash table. The computer is put in a known state, setup runs with a crash point, and
 * a second setup recovers. A text snapshot of the product's files and registry keys is then
 * compared with the snapshots taken before and after a complete install. Snapshot builds that text
 * from DescribeFiles and DescribeKey over fixed folders and keys. PrepareState tears down and
 * rebuilds the starting state, and RunSetup passes the crash point to the child through an
 * environment variable that is set only around its start.
 */
#include "TransactionSteps.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <vector>

#include "ExitCodes.h"
#include "WindowProbe.h"

namespace {

// These are the places an install writes, and PrepareState clears them. ProductKey lies under
// MakerKey, so deleting MakerKey removes it too.
constexpr char InstallFolder[] = "C:\\Program Files\\Lunar tapestry";
constexpr char GroupFolder[] =
    "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Lunar tapestry";
constexpr char WindowsFolder[] = "C:\\windows";
constexpr char MakerKey[] = "SOFTWARE\\Tarvik";
constexpr char ProductKey[] = "SOFTWARE\\Tarvik\\Lunar tapestry\\1.0";
constexpr char AppPathsKey[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Lunar Tapestry.scr";
constexpr char UninstallKey[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Lunar tapestry";
constexpr DWORD CrashExitCode = 99;  // the engine's crash point (InstallEngine.cpp)

// Writes two upper-case hex digits per byte, in memory order: the bytes 0x0A and 0xFF give "0AFF".
// A uint64_t therefore comes out low byte first.
std::string HexOf(const void* data, size_t size) {
    static const char Digits[] = "0123456789ABCDEF";
    std::string text;
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; i++) {
        text += Digits[bytes[i] >> 4];
        text += Digits[bytes[i] & 0xF];
    }
    return text;
}

// Every file and folder below `folder` (or, with a pattern, the matching names in it): name,
// attributes, last write time and the bytes' hash.
void DescribeFiles(std::ostringstream& out,
                   const std::string& folder,
                   const char* pattern,
                   bool recurse) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\" + pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    // Entries are collected and the search handle is closed before any recursion, so only one
    // search handle is open at a time.
    std::vector<WIN32_FIND_DATAA> entries;
    do {
        const std::string name = found.cFileName;
        if (name != "." && name != "..")
            entries.push_back(found);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    for (const WIN32_FIND_DATAA& entry : entries) {
        const std::string path = folder + "\\" + entry.cFileName;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            out << "folder " << path << "\n";
            if (recurse)
                DescribeFiles(out, path, "*", true);
            continue;
        }
        // A file that cannot be opened keeps the starting value, so it still shows up, with the
        // same hash as an empty file.
        uint64_t hash = 1469598103934665603ull;  // FNV-1a over the contents
        HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            unsigned char buffer[65536];
            DWORD read = 0;
            while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0) {
                for (DWORD i = 0; i < read; i++)
                    hash = (hash ^ buffer[i]) * 1099511628211ull;
            }
            CloseHandle(file);
        }
        // A file the run wrote without the install's stamp (the shortcut) carries the time of
        // its writing: only older times are compared.
        SYSTEMTIME written = {};
        FileTimeToSystemTime(&entry.ftLastWriteTime, &written);
        // Old times are pinned exactly by their raw FILETIME bytes. Newer times print as "recent",
        // so two snapshots taken at different moments still agree.
        const std::string time = written.wYear < 2020
                                     ? HexOf(&entry.ftLastWriteTime, sizeof(entry.ftLastWriteTime))
                                     : "recent";
        out << "file " << path << " attributes " << entry.dwFileAttributes << " size "
            << entry.nFileSizeLow << " written " << time << " hash " << HexOf(&hash, sizeof(hash))
            << "\n";
    }
}

void DescribeKey(std::ostringstream& out, const std::string& name) {
    HKEY key = nullptr;
    // A missing key adds nothing, so in the snapshot an absent key and a deleted one look alike.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, name.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    out << "key " << name << "\n";
    for (DWORD index = 0;; index++) {
        char valueName[512];
        std::vector<unsigned char> data(65536);
        DWORD nameLength = sizeof(valueName);
        DWORD dataLength = static_cast<DWORD>(data.size());
        DWORD type = 0;
        if (RegEnumValueA(key, index, valueName, &nameLength, nullptr, &type, data.data(),
                          &dataLength) != ERROR_SUCCESS)
            break;
        // The name is cut at the length the enumeration reports, and the data is printed as raw
        // bytes whatever its type.
        out << "  value " << std::string(valueName, nameLength) << " type " << type << " data "
            << HexOf(data.data(), dataLength) << "\n";
    }
    // Subkey names are read before the key is closed, and each child is then described by its full
    // path, so the text lists a key before its children.
    const std::vector<std::string> children = SubkeyNames(key);
    RegCloseKey(key);
    for (const std::string& child : children)
        DescribeKey(out, name + "\\" + child);
}

// Everything of the product on this computer, and whatever a run may leave beside it.
std::string Snapshot() {
    std::ostringstream out;
    // The calls run in a fixed order, so the text depends only on what is found and two snapshots
    // can be compared as strings.
    DescribeFiles(out, "C:\\Program Files", "Lunar tapestry", true);
    DescribeFiles(out, WindowsFolder, "Lunar Tapestry.scr", false);
    DescribeFiles(out, WindowsFolder, "~lt*", false);
    DescribeFiles(out, "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs",
                  "Lunar tapestry", true);
    DescribeKey(out, MakerKey);
    DescribeKey(out, AppPathsKey);
    DescribeKey(out, UninstallKey);
    return out.str();
}

// The lines that only one of the two has, for the failure message.
std::string Differences(const std::string& seen, const std::string& expected) {
    // Only presence counts: a line is shared if it appears anywhere in the other text. For
    // example, seen "A B" and expected "B C" report A as only now and C as only expected. Texts
    // that hold the same lines, reordered or repeated, give the fallback text.
    auto linesOf = [](const std::string& text) {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    };
    const std::vector<std::string> a = linesOf(seen), b = linesOf(expected);
    std::string report;
    for (const std::string& line : a) {
        if (std::find(b.begin(), b.end(), line) == b.end())
            report += "\n    only now:      " + line;
    }
    for (const std::string& line : b) {
        if (std::find(a.begin(), a.end(), line) == a.end())
            report += "\n    only expected: " + line;
    }
    return report.empty() ? " (the same lines in another order)" : report;
}

void DeleteKeyTree(const std::string& name) {
    HKEY key = nullptr;
    // Children are deleted first because RegDeleteKeyA removes only a key with no subkeys. A
    // missing key is ignored.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, name.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
        const std::vector<std::string> children = SubkeyNames(key);
        RegCloseKey(key);
        for (const std::string& child : children)
            DeleteKeyTree(name + "\\" + child);
    }
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, name.c_str());
}

void DeleteFolderTree(const std::string& folder) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = found.cFileName;
            if (name == "." || name == "..")
                continue;
            const std::string path = folder + "\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                DeleteFolderTree(path);
            } else {
                // Clearing the attributes lets a read-only file be deleted. Failures are ignored,
                // and the folder itself is removed last, once it is empty.
                SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(path.c_str());
            }
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    RemoveDirectoryA(folder.c_str());
}

void WriteOldFile(const std::string& path, const std::string& text) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        Fail("cannot write " + path);
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    // 5 May 1996, 05:05:05 local time: older than the install's stamp.
    SYSTEMTIME local = {1996, 5, 0, 5, 5, 5, 5, 0};
    FILETIME localTime, time;
    // Local time is converted to UTC because file times are stored in UTC. Only the last-write
    // time is set, and that is the time Snapshot compares.
    SystemTimeToFileTime(&local, &localTime);
    LocalFileTimeToFileTime(&localTime, &time);
    SetFileTime(file, nullptr, nullptr, &time);
    CloseHandle(file);
}

void SetText(const char* keyName, const char* name, const std::string& text) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, keyName, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        Fail(std::string("cannot create HKLM\\") + keyName);
    // The size counts the terminating zero, as REG_SZ data carries it. RegCreateKeyExA also
    // creates any missing parent keys.
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>(text.size() + 1));
    RegCloseKey(key);
}

// The computer as the table starts each round: nothing of the product, or an older install.
void PrepareState(const std::string& state) {
    // Both states start from the same teardown, so an earlier round's install does not carry over
    // into the next round.
    DeleteFolderTree(InstallFolder);
    DeleteFolderTree(GroupFolder);
    DeleteFileA((std::string(WindowsFolder) + "\\Lunar Tapestry.scr").c_str());
    DeleteKeyTree(MakerKey);
    DeleteKeyTree(AppPathsKey);
    DeleteKeyTree(UninstallKey);
    if (state == "fresh")
        return;
    if (state != "upgrade")
        Fail("crash-table knows the states fresh and upgrade, not " + Quoted(state));
    // An upgrade rebuilds an older install: files with old timestamps in the install, windows and
    // group folders, and registry values under the product and uninstall keys.
    CreateDirectoryA(InstallFolder, nullptr);
    for (const char* name : {"LTRemove.exe", "Readme.txt", "Tapestry.bmp", "Chime.wav"})
        WriteOldFile(std::string(InstallFolder) + "\\" + name, std::string("older ") + name);
    WriteOldFile(std::string(WindowsFolder) + "\\Lunar Tapestry.scr", "older screen saver");
    CreateDirectoryA(GroupFolder, nullptr);
    WriteOldFile(std::string(GroupFolder) + "\\Lunar Tapestry Settings.Lnk", "older shortcut");
    SetText(ProductKey, "InstallDir", InstallFolder);
    SetText(ProductKey, "ShellFolder", "Lunar tapestry");
    SetText(UninstallKey, "DisplayName", "Lunar Tapestry screen saver");
    SetText(UninstallKey, "DisplayVersion", "0.9");
    SetText(UninstallKey, "UninstallString", std::string(InstallFolder) + "\\LTRemove.exe");
}

// Runs setup with `arguments` and the crash point, and gives its exit code.
DWORD RunSetup(const std::string& setupPath, const std::string& arguments, int crashAfter) {
    // The child inherits the driver's environment when it is created, so the variable is set only
    // around CreateProcessA and removed right after. A crashAfter of 0 removes it, which means no
    // crash point.
    SetEnvironmentVariableA("LT_TEST_CRASH_AFTER",
                            crashAfter > 0 ? std::to_string(crashAfter).c_str() : nullptr);
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    // CreateProcessA needs a writable command line, hence the std::string buffer. The quoted path
    // becomes the child's first argument.
    std::string commandLine = "\"" + setupPath + "\" " + arguments;
    const BOOL started = CreateProcessA(setupPath.c_str(), commandLine.data(), nullptr, nullptr,
                                        FALSE, 0, nullptr, nullptr, &startup, &info);
    SetEnvironmentVariableA("LT_TEST_CRASH_AFTER", nullptr);
    if (!started)
        Fail("cannot start " + Quoted(setupPath));
    CloseHandle(info.hThread);
    // The wait is a fixed two minutes and is not stretched by TimeScale. A run still going at that
    // point is ended with exit code 1 before the step fails.
    if (WaitForSingleObject(info.hProcess, 120000) != WAIT_OBJECT_0) {
        TerminateProcess(info.hProcess, 1);
        CloseHandle(info.hProcess);
        Fail("setup " + arguments + " did not end within two minutes");
    }
    DWORD code = 0;
    GetExitCodeProcess(info.hProcess, &code);
    CloseHandle(info.hProcess);
    return code;
}

void CrashAfter(const TStep& step) {
    const int count = ParseNumber(Field(step, 0));
    // The variable is set in the driver's own environment, so it reaches every process started
    // later. A count of 0 or less removes it.
    SetEnvironmentVariableA("LT_TEST_CRASH_AFTER",
                            count > 0 ? std::to_string(count).c_str() : nullptr);
}

}  // namespace

void PlayCrashTable(const std::string& setupPath,
                    const std::string& state,
                    const std::string& road,
                    const TCrashRound& round) {
    // A start that finishes what a crashed run left, then refuses its folder: it changes
    // nothing else.
    const std::string recover = "/S /D=C:\\";

    PrepareState(state);
    const std::string before = Snapshot();
    // Round 0 has no crash point and produces the complete install that every later round is
    // measured against.
    if (round(0) != 0)
        Fail("setup (" + road + ") did not install from the state " + Quoted(state));
    const std::string complete = Snapshot();
    // If the install changed nothing, every crash would look harmless, so the table fails here.
    if (complete == before)
        Fail("the install changed nothing");

    int completeFrom = 0;
    int crashed = 0;
    for (int step = 1;; step++) {
        PrepareState(state);
        // Each round must start from exactly the snapshot taken before round 0, or the comparisons
        // would mix in leftovers of the previous round.
        if (Snapshot() != before)
            Fail("the state " + Quoted(state) + " cannot be made again");
        const DWORD code = round(step);
        // Exit code 0 means setup ran past crash point N, so N lies beyond its last step. That run
        // must equal the complete install, and the table ends.
        if (code == 0) {
            if (Snapshot() != complete)
                Fail("the run that outlived its crash point " + std::to_string(step) +
                     " left another install: " + Differences(Snapshot(), complete));
            break;
        }
        if (code != CrashExitCode)
            Fail("setup with the crash point " + std::to_string(step) + " ended with exit code " +
                 std::to_string(code));
        crashed++;
        const DWORD recovered = RunSetup(setupPath, recover, 0);
        if (recovered != ExitInvalidCommandLine)
            Fail("the start after the crash at step " + std::to_string(step) +
                 " ended with exit code " + std::to_string(recovered) + ", not 1639");
        const std::string after = Snapshot();
        // Results must fall into two runs: "before" for the first steps, then "complete" from
        // completeFrom on. Once completeFrom is set, a "before" result no longer passes here and
        // falls through to the failure.
        if (after == before && completeFrom == 0)
            continue;
        if (after == complete) {
            if (completeFrom == 0)
                completeFrom = step;
            continue;
        }
        Fail("after a crash at step " + std::to_string(step) + " and a new start, the computer " +
             (completeFrom ? "is not the complete install (complete from step " +
                                 std::to_string(completeFrom) + "):" + Differences(after, complete)
                           : "is neither as before nor the complete install; against before:" +
                                 Differences(after, before) +
                                 "\n  against complete:" + Differences(after, complete)));
    }
    // Example: steps 1 to 4 recover to before, steps 5 to 7 recover to complete, and round 8 exits
    // 0. Then crashed is 7 and completeFrom is 5. A table with no crash or no complete recovery
    // fails.
    if (crashed == 0 || completeFrom == 0)
        Fail("the table met " + std::to_string(crashed) +
             " crash points, and none after the commit's point of no return");
    std::cout << "crash-table " << road << " " << state << ": " << crashed
              << " crash points, as before up to step " << completeFrom - 1
              << ", complete from step " << completeFrom << std::endl;
    // The computer is put back in the starting state, so the steps after the table see it as it
    // was before.
    PrepareState(state);
}


void AddTransactionSteps(TStepHandlers& handlers, const std::string& setupPath) {
    handlers["crash-after"] = CrashAfter;
    // The handler captures setupPath by value, since it outlives this call. The round lambda
    // captures by reference and is used only while PlayCrashTable runs.
    handlers["crash-table"] = [setupPath](const TStep& step) {
        // The silent road writes a log to a place that is not among the snapshot's places.
        const std::string install = "/S /LOG=C:\\crash-table.log";
        PlayCrashTable(setupPath, Field(step, 0), "silent", [&](int crashAfter) {
            return RunSetup(setupPath, install, crashAfter);
        });
    };
}
