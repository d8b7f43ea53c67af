// POSIX stand-in for the platform seam: real files through open/read/write, and resources
// served from blobs that a program or a test registers.

#include "PlatformFile.h"
#include "RegisteredResources_posix.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>

namespace Platform {

namespace {

// No length limit of the seam's own: Linux takes paths far longer than Windows' 259 characters,
// and open() says when one is too long for it (ENAMETOOLONG).
FileHandle OpenWithFlags(const std::string& path, int flags) {
    if (path.empty())
        return NoFile;
    int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
    if (fd < 0)
        return NoFile;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {  // a folder is no file
        ::close(fd);
        return NoFile;
    }
    return fd;
}

}  // namespace

FileHandle OpenExistingFile(const std::string& path) {
    return OpenWithFlags(path, O_RDWR);
}

FileHandle CreateOrTruncateFile(const std::string& path) {
    return OpenWithFlags(path, O_RDWR | O_CREAT | O_TRUNC);
}

FileHandle CreateExclusiveFile(const std::string& path) {
    // O_EXCL also refuses a symbolic link at the name, even one that points nowhere.
    return OpenWithFlags(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW);
}

FileHandle OpenFileForReading(const std::string& path) {
    return OpenWithFlags(path, O_RDONLY);
}

int32_t ReadBytes(FileHandle file, void* buffer, int32_t count) {
    ssize_t got;
    do {
        got = ::read(static_cast<int>(file), buffer, static_cast<size_t>(count));
    } while (got < 0 && errno == EINTR);
    return got < 0 ? -1 : static_cast<int32_t>(got);
}

int32_t WriteBytes(FileHandle file, const void* buffer, int32_t count) {
    const char* next = static_cast<const char*>(buffer);
    int32_t left = count;
    while (left > 0) {
        ssize_t put = ::write(static_cast<int>(file), next, static_cast<size_t>(left));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return -1;
        next += put;
        left -= static_cast<int32_t>(put);
    }
    return count;
}

bool SetFilePosition(FileHandle file, int64_t position) {
    return position >= 0 && ::lseek(static_cast<int>(file), position, SEEK_SET) == position;
}

int64_t FilePositionOf(FileHandle file) {
    return ::lseek(static_cast<int>(file), 0, SEEK_CUR);
}

int64_t FileSizeOf(FileHandle file) {
    struct stat info;
    return fstat(static_cast<int>(file), &info) == 0 ? info.st_size : -1;
}

bool CloseFile(FileHandle file) {
    return ::close(static_cast<int>(file)) == 0;
}

namespace {

time_t TimeOfLocalDosTime(uint16_t dosDate, uint16_t dosTime) {
    struct tm local = {};
    local.tm_year = 80 + (dosDate >> 9);
    local.tm_mon = ((dosDate >> 5) & 0x0F) - 1;
    local.tm_mday = dosDate & 0x1F;
    local.tm_hour = dosTime >> 11;
    local.tm_min = (dosTime >> 5) & 0x3F;
    local.tm_sec = (dosTime & 0x1F) * 2;
    local.tm_isdst = -1;
    return mktime(&local);
}

}  // namespace

uint64_t FileTimeOfLocalDosTime(uint16_t dosDate, uint16_t dosTime) {
    constexpr uint64_t IntervalsPerSecond = 10000000;
    constexpr uint64_t From1601To1970 = 11644473600;  // seconds
    const time_t seconds = TimeOfLocalDosTime(dosDate, dosTime);
    return (static_cast<uint64_t>(seconds) + From1601To1970) * IntervalsPerSecond;
}

void StampFileTimes(FileHandle file, uint16_t dosDate, uint16_t dosTime) {
    // Linux keeps no settable creation time; access and write times take the DOS stamp.
    struct timespec times[2];
    times[0].tv_sec = TimeOfLocalDosTime(dosDate, dosTime);
    times[0].tv_nsec = 0;
    times[1] = times[0];
    futimens(static_cast<int>(file), times);
}

bool RemoveFile(const std::string& path) {
    return ::unlink(path.c_str()) == 0;
}

bool MoveFileOver(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool IsStorableName(const std::string& name) {
    return name.find('\0') == std::string::npos;
}

bool MoveFileNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: a hard link fails on any existing name just the same.
    if (::link(from.c_str(), to.c_str()) != 0)
        return false;
    ::unlink(from.c_str());
    return true;
}

std::string ProgramPath() {
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}

ResourceId FindNamedResource(const std::string& name, const std::string& type) {
    return FindRegisteredResource(name, type);
}

int32_t ResourceSize(ResourceId id) {
    return static_cast<const TRegisteredResource*>(id)->Size;
}

ResourceHandle LoadResourceData(ResourceId id) {
    return id;
}

const uint8_t* LockResourceData(ResourceHandle handle) {
    return static_cast<const TRegisteredResource*>(handle)->Data;
}

void FreeResourceData(ResourceHandle) {}

}  // namespace Platform
