// The platform seam on Windows: the real kernel32 calls.

#include <windows.h>

#include "PlatformFile.h"

namespace Platform {

namespace {

HANDLE AsHandle(FileHandle file) {
    return reinterpret_cast<HANDLE>(file);
}

FileHandle OpenWithDisposition(const std::string& path,
                               DWORD disposition,
                               DWORD access = GENERIC_READ | GENERIC_WRITE) {
    if (path.empty() || path.size() > 259)
        return NoFile;
    HANDLE file = CreateFileA(path.c_str(), access, FILE_SHARE_READ, nullptr, disposition,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return NoFile;
    return reinterpret_cast<FileHandle>(file);
}

}  // namespace

FileHandle OpenExistingFile(const std::string& path) {
    return OpenWithDisposition(path, OPEN_EXISTING);
}

FileHandle CreateOrTruncateFile(const std::string& path) {
    return OpenWithDisposition(path, CREATE_ALWAYS);
}

FileHandle CreateExclusiveFile(const std::string& path) {
    // CREATE_NEW fails on any existing name, a link included, and never follows it.
    return OpenWithDisposition(path, CREATE_NEW);
}

FileHandle OpenFileForReading(const std::string& path) {
    return OpenWithDisposition(path, OPEN_EXISTING, GENERIC_READ);
}

int32_t ReadBytes(FileHandle file, void* buffer, int32_t count) {
    DWORD got = 0;
    if (!::ReadFile(AsHandle(file), buffer, static_cast<DWORD>(count), &got, nullptr))
        return -1;
    return static_cast<int32_t>(got);
}

int32_t WriteBytes(FileHandle file, const void* buffer, int32_t count) {
    DWORD put = 0;
    if (!::WriteFile(AsHandle(file), buffer, static_cast<DWORD>(count), &put, nullptr))
        return -1;
    return static_cast<int32_t>(put);
}

bool SetFilePosition(FileHandle file, int64_t position) {
    LARGE_INTEGER target;
    target.QuadPart = position;
    return position >= 0 && SetFilePointerEx(AsHandle(file), target, nullptr, FILE_BEGIN);
}

int64_t FilePositionOf(FileHandle file) {
    LARGE_INTEGER zero, position;
    zero.QuadPart = 0;
    if (!SetFilePointerEx(AsHandle(file), zero, &position, FILE_CURRENT))
        return -1;
    return position.QuadPart;
}

int64_t FileSizeOf(FileHandle file) {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(AsHandle(file), &size))
        return -1;
    return size.QuadPart;
}

bool CloseFile(FileHandle file) {
    return CloseHandle(AsHandle(file)) != FALSE;
}

uint64_t FileTimeOfLocalDosTime(uint16_t dosDate, uint16_t dosTime) {
    FILETIME local, utc;
    DosDateTimeToFileTime(dosDate, dosTime, &local);
    LocalFileTimeToFileTime(&local, &utc);
    return (static_cast<uint64_t>(utc.dwHighDateTime) << 32) | utc.dwLowDateTime;
}

void StampFileTimes(FileHandle file, uint16_t dosDate, uint16_t dosTime) {
    SYSTEMTIME now;
    FILETIME created, stamp;
    GetSystemTime(&now);
    SystemTimeToFileTime(&now, &created);
    const uint64_t time = FileTimeOfLocalDosTime(dosDate, dosTime);
    stamp.dwLowDateTime = static_cast<DWORD>(time);
    stamp.dwHighDateTime = static_cast<DWORD>(time >> 32);
    SetFileTime(AsHandle(file), &created, &stamp, &stamp);
}

bool RemoveFile(const std::string& path) {
    return DeleteFileA(path.c_str()) != FALSE;
}

bool MoveFileOver(const std::string& from, const std::string& to) {
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
}

bool IsStorableName(const std::string& name) {
    for (char c : name) {
        if (static_cast<unsigned char>(c) < 0x20 || c == '<' || c == '>' || c == '"' || c == '|' ||
            c == '?' || c == '*')
            return false;
    }
    return true;
}

bool MoveFileNoReplace(const std::string& from, const std::string& to) {
    return MoveFileExA(from.c_str(), to.c_str(), 0) != FALSE;
}

std::string ProgramPath() {
    char path[MAX_PATH + 1];
    DWORD length = GetModuleFileNameA(nullptr, path, sizeof(path));
    if (length == 0 || length >= sizeof(path))
        return std::string();
    return std::string(path, length);
}

// The module's own resources, through the real calls.
ResourceId FindNamedResource(const std::string& name, const std::string& type) {
    return FindResourceA(GetModuleHandleA(nullptr), name.c_str(), type.c_str());
}

int32_t ResourceSize(ResourceId id) {
    return static_cast<int32_t>(
        SizeofResource(GetModuleHandleA(nullptr), static_cast<HRSRC>(const_cast<void*>(id))));
}

ResourceHandle LoadResourceData(ResourceId id) {
    return LoadResource(GetModuleHandleA(nullptr), static_cast<HRSRC>(const_cast<void*>(id)));
}

const uint8_t* LockResourceData(ResourceHandle handle) {
    return static_cast<const uint8_t*>(LockResource(const_cast<void*>(handle)));
}

void FreeResourceData(ResourceHandle handle) {
    FreeResource(const_cast<void*>(handle));
}

}  // namespace Platform
