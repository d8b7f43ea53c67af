/*
 * Gives the extraction run byte streams over two sources. A file stream wraps a platform file
 * handle, and its four open methods differ only in the platform function they pass to OpenWith. A
 * resource stream maps a named "ARC" resource of the running program and serves reads from memory
 * at its own FPosition. Both kinds of Seek go through SeekTarget, which computes the target in 64
 * bits; each stream then checks the target against its own range.
 */
#include "Streams.h"

#include <cstdlib>
#include <cstring>

namespace {

// Target of a Seek, or false for an origin other than 0, 1 or 2. Computed in 64 bits so that
// no offset can overflow.
bool SeekTarget(int32_t offset, int32_t origin, int64_t position, int64_t size, int64_t& target) {
    // For example, position 100, offset -150 and origin 1 give -50, which the callers reject as
    // out of range.
    switch (origin) {
        case 0:
            target = offset;
            return true;
        case 1:
            target = position + offset;
            return true;
        case 2:
            target = size + offset;
            return true;
        default:
            return false;
    }
}

// The operations a stream class leaves out are never called by correct code.
[[noreturn]] void AbortUnsupported() {
    std::abort();
}

}  // namespace

// ---- TMyFileStream

TMyFileStream::~TMyFileStream() {
    if (FOpened)
        Close();
}

// FFilePath is set even when the open fails, while FName changes only on success; Delete relies on
// this split.
bool TMyFileStream::OpenWith(const std::string& name,
                             Platform::FileHandle (*openFile)(const std::string&)) {
    FFilePath = name;
    FFile = openFile(name);
    FOpened = FFile != Platform::NoFile;
    if (FOpened)
        FName = name;
    return FOpened;
}

bool TMyFileStream::Open(const std::string& name) {
    return OpenWith(name, Platform::OpenExistingFile);
}

bool TMyFileStream::CreateNew(const std::string& name) {
    return OpenWith(name, Platform::CreateOrTruncateFile);
}

bool TMyFileStream::CreateExclusive(const std::string& name) {
    return OpenWith(name, Platform::CreateExclusiveFile);
}

bool TMyFileStream::OpenForReading(const std::string& name) {
    return OpenWith(name, Platform::OpenFileForReading);
}

bool TMyFileStream::Close() {
    bool closed = true;
    if (FOpened)
        closed = Platform::CloseFile(FFile);
    FFile = Platform::NoFile;
    FOpened = false;
    return closed;
}

int32_t TMyFileStream::Write(const void* buffer, int32_t count) {
    if (!FOpened || count <= 0)
        return 0;
    // All or nothing: a partial write returns 0 just as a failed one does.
    return Platform::WriteBytes(FFile, buffer, count) == count ? count : 0;
}

int32_t TMyFileStream::Read(void* buffer, int32_t count) {
    if (!FOpened || count <= 0)
        return 0;
    int32_t got = Platform::ReadBytes(FFile, buffer, count);
    // A platform failure (-1) is folded into 0, so callers cannot tell it from the end of the
    // file.
    return got > 0 ? got : 0;
}

int32_t TMyFileStream::Seek(int32_t offset, int32_t origin) {
    if (origin < 0 || origin > 2)
        return STG_E_INVALIDFUNCTION;
    if (!FOpened)
        return STG_E_INVALIDPOINTER;
    // Position and size are queried only for the origin that needs them; a -1 from either query
    // means the stream cannot move.
    int64_t position = origin == 1 ? Platform::FilePositionOf(FFile) : 0;
    int64_t size = origin == 2 ? Platform::FileSizeOf(FFile) : 0;
    if (position < 0 || size < 0)
        return STG_E_INVALIDPOINTER;
    int64_t target = 0;
    // The origin was already checked above, so the result of SeekTarget is not needed here.
    SeekTarget(offset, origin, position, size, target);
    if (target < 0 || target > INT32_MAX || !Platform::SetFilePosition(FFile, target))
        return STG_E_INVALIDPOINTER;
    return 0;
}

int32_t TMyFileStream::GetPosition() {
    if (!FOpened)
        return -1;
    int64_t position = Platform::FilePositionOf(FFile);
    return position >= 0 && position <= INT32_MAX ? static_cast<int32_t>(position) : -1;
}

int32_t TMyFileStream::GetSize() {
    if (!FOpened)
        return -1;
    int64_t size = Platform::FileSizeOf(FFile);
    return size >= 0 && size <= INT32_MAX ? static_cast<int32_t>(size) : -1;
}

void TMyFileStream::StampTime(const TDosTimeStamp& stamp) {
    if (FOpened)
        Platform::StampFileTimes(FFile, stamp.DosDate, stamp.DosTime);
}

void TMyFileStream::Delete() {
    if (FName.empty())
        return;
    // The handle only allows other processes to read, so the file is closed first; the removal
    // would fail while it is still open.
    if (FOpened)
        Close();
    Platform::RemoveFile(FFilePath);
}

// ---- TMyResourceStream

TMyResourceStream::~TMyResourceStream() {
    if (FResHandle)
        Platform::FreeResourceData(FResHandle);
}

bool TMyResourceStream::Open(const std::string& name) {
    // Opening the same name again keeps the mapping and only rewinds; a different name releases
    // the old resource first.
    if (FOpened && FName != name)
        Close();
    if (FOpened) {
        FPosition = 0;
        return true;
    }
    Platform::ResourceId id = Platform::FindNamedResource(name, "ARC");
    if (!id)
        return false;
    // A handle left by a failed lock is released here rather than leaked.
    if (FResHandle)
        Platform::FreeResourceData(FResHandle);
    // If loading or locking fails, FOpened stays false and the stream reports the open as failed.
    FSize = Platform::ResourceSize(id);
    FResHandle = Platform::LoadResourceData(id);
    if (!FResHandle)
        return false;
    FData = Platform::LockResourceData(FResHandle);
    if (!FData)
        return false;
    FOpened = true;
    FName = name;
    FPosition = 0;
    return true;
}

bool TMyResourceStream::CreateNew(const std::string&) {
    AbortUnsupported();
}

int32_t TMyResourceStream::Write(const void*, int32_t) {
    AbortUnsupported();
}

bool TMyResourceStream::Close() {
    if (FOpened && FData) {
        Platform::FreeResourceData(FResHandle);
        FResHandle = nullptr;
        FData = nullptr;
        FSize = 0;
    }
    FOpened = false;
    return true;
}

int32_t TMyResourceStream::Read(void* buffer, int32_t count) {
    if (!FOpened || FPosition >= FSize)
        return 0;
    // The count is clamped to what remains; with FSize 100, FPosition 90 and count 20, the read
    // returns 10.
    int32_t n = count < FSize - FPosition ? count : FSize - FPosition;
    if (n <= 0)
        return 0;
    std::memcpy(buffer, FData + FPosition, static_cast<size_t>(n));
    FPosition += n;
    return n;
}

int32_t TMyResourceStream::Seek(int32_t offset, int32_t origin) {
    int64_t target = 0;
    if (!SeekTarget(offset, origin, FPosition, FSize, target))
        return STG_E_INVALIDFUNCTION;
    // A target equal to FSize is allowed; a Read there returns 0.
    if (target < 0 || target > FSize)
        return STG_E_INVALIDPOINTER;
    FPosition = static_cast<int32_t>(target);
    return 0;
}
