#pragma once
// The one door from the extraction core to the operating system: files, their times, the
// running program's own path and its resources. PlatformFile_win32.cpp makes the real Win32
// calls; PlatformFile_posix.cpp stands in for them on Linux, where a program or a test
// registers the resources it wants the core to see. The uninstaller and the screen saver take
// the running program's path from here too.

#include <cstdint>
#include <string>

// Stream status codes, as the COM storage headers define them.
#ifndef STG_E_INVALIDFUNCTION
#define STG_E_INVALIDFUNCTION ((int32_t)0x80030001L)
#endif
#ifndef STG_E_INVALIDPOINTER
#define STG_E_INVALIDPOINTER ((int32_t)0x80030009L)
#endif

namespace Platform {

using FileHandle = intptr_t;
constexpr FileHandle NoFile = -1;

// Both open for reading and writing; other processes may read but not write meanwhile.
FileHandle OpenExistingFile(const std::string& path);
FileHandle CreateOrTruncateFile(const std::string& path);
// A file that did not exist: fails on any existing name, a symbolic link included.
FileHandle CreateExclusiveFile(const std::string& path);
// Read only; other processes may read but not write meanwhile.
FileHandle OpenFileForReading(const std::string& path);
// Bytes transferred, or -1 when the call failed.
int32_t ReadBytes(FileHandle file, void* buffer, int32_t count);
int32_t WriteBytes(FileHandle file, const void* buffer, int32_t count);
bool SetFilePosition(FileHandle file, int64_t position);
int64_t FilePositionOf(FileHandle file);  // -1 on failure
int64_t FileSizeOf(FileHandle file);      // -1 on failure
bool CloseFile(FileHandle file);
// Creation time := now; last access and last write := the DOS date and time, read as local time.
void StampFileTimes(FileHandle file, uint16_t dosDate, uint16_t dosTime);
// A DOS date and time, read as local time, as the file system keeps times: 100-nanosecond
// intervals since 1 January 1601, UTC.
uint64_t FileTimeOfLocalDosTime(uint16_t dosDate, uint16_t dosTime);
bool RemoveFile(const std::string& path);
// Moves `from` over `to`, replacing an existing `to` in one step.
bool MoveFileOver(const std::string& from, const std::string& to);
// Whether the file system can hold a file name made of `name`'s characters as they are (its
// folder separators aside): never with a NUL, which would cut it short; on Windows also not
// with bytes 1..31 or any of < > " | ? *.
bool IsStorableName(const std::string& name);
// Moves `from` to `to` only while nothing is at `to`: fails, leaving both, when a file (or
// anything else) is there, even one that appeared a moment ago.
bool MoveFileNoReplace(const std::string& from, const std::string& to);

// The running executable's own path; empty when it cannot be found.
std::string ProgramPath();

// Resources of the running executable, in the steps the resource stream takes.
using ResourceId = const void*;
using ResourceHandle = const void*;
ResourceId FindNamedResource(const std::string& name, const std::string& type);  // nullptr: none
int32_t ResourceSize(ResourceId id);
ResourceHandle LoadResourceData(ResourceId id);  // nullptr on failure
const uint8_t* LockResourceData(ResourceHandle handle);
void FreeResourceData(ResourceHandle handle);

#ifndef _WIN32
// Linux programs carry no resources: theirs are the ones registered at run time (a test's
// archive or document). `data` must outlive its registration; "#101" names the integer
// identifier 101, as on Windows. Registering a name again replaces it; a null `data` removes
// it. Windows programs have only their own resources (and the release no such table).
void RegisterResource(const std::string& name,
                      const std::string& type,
                      const uint8_t* data,
                      int32_t size);
#endif

}  // namespace Platform
