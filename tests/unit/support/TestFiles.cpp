/*
 * Helpers that give each test a fresh temporary folder and read or write files and their
 * timestamps, with Windows and POSIX branches that answer in the same units. TTempFolder makes its
 * folder in the constructor and deletes it, with all contents, in the destructor, so a test's
 * files last exactly as long as the object. The byte helpers return an empty vector or false
 * instead of throwing, and the time helpers return 0 or an empty vector when a file cannot be
 * opened or examined.
 */
#include "TestFiles.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <ctime>
#endif

#include <atomic>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>

TTempFolder::TTempFolder() {
    // Shared by every TTempFolder in the process, so two folders made in one run differ even if
    // the random device repeats a value.
    static std::atomic<int> counter{0};
    std::random_device seed;
    std::string name = "lt-test-" + std::to_string(seed()) + "-" + std::to_string(counter++);
    FPath = std::filesystem::temp_directory_path() / name;
    // The throwing overload: a folder that cannot be made fails the test at construction rather
    // than later.
    std::filesystem::create_directories(FPath);
}

TTempFolder::~TTempFolder() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of a destructor.
    std::filesystem::remove_all(FPath, ignored);
}

std::string FixturePath(const std::string& relative) {
    return std::string(LT_FIXTURE_DIR) + "/" + relative;
}

bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // False if the file could not be opened or the write failed.
    return static_cast<bool>(out);
}

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields an empty vector, the same as an empty file.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
}

bool FileExists(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::exists(path, ignored);
}

uint64_t WriteFileTime(const std::string& path) {
#ifdef _WIN32
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    FILETIME written;
    const bool ok = GetFileTime(file, nullptr, nullptr, &written);
    CloseHandle(file);
    // The two 32-bit halves joined into one 64-bit count.
    return ok ? (static_cast<uint64_t>(written.dwHighDateTime) << 32) | written.dwLowDateTime : 0;
#else
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return 0;
    // 11644473600 is the number of seconds from 1601 to 1970, and the product turns seconds into
    // 100-ns units; for example st_mtime 0 gives 116444736000000000. Fractions of a second are
    // dropped.
    return (static_cast<uint64_t>(info.st_mtime) + 11644473600u) * 10000000u;
#endif
}

std::vector<int> LocalWriteTime(const std::string& path) {
#ifdef _WIN32
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    FILETIME written, local;
    SYSTEMTIME parts;
    // Each step runs only if the one before succeeded: the UTC time is converted to local time,
    // then split into calendar fields.
    bool ok = GetFileTime(file, nullptr, nullptr, &written) &&
              FileTimeToLocalFileTime(&written, &local) && FileTimeToSystemTime(&local, &parts);
    CloseHandle(file);
    if (!ok)
        return {};
    return {parts.wYear, parts.wMonth, parts.wDay, parts.wHour, parts.wMinute, parts.wSecond};
#else
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return {};
    struct tm parts;
    localtime_r(&info.st_mtime, &parts);
    // tm_year counts from 1900 and tm_mon from 0, so both are shifted to match the Windows fields.
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
            parts.tm_hour,        parts.tm_min,     parts.tm_sec};
#endif
}
