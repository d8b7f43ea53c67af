/*
 * Serves reads of an open file stream from a 64 KB window. It keeps its own position apart from
 * where the file stands, so seeks cost no system call until data outside the window is needed.
 * Read copies from the window when the position falls inside it, passes large requests straight
 * into the caller's buffer, and otherwise refills the window from the current position. Writing,
 * opening and creating through this stream are refused.
 */
#include "ReadAheadStream.h"

#include <cstring>

// The size is taken once here. Moving the file to 0 makes it match FFilePosition's start value.
TReadAheadStream::TReadAheadStream(TMyFileStream& file)
    : FFile(file), FWindow(ReadAheadSize), FSize(file.GetSize()) {
    FName = file.Name();
    FOpened = file.IsOpen();
    if (FFile.IsOpen())
        FFile.Seek(0, 0);
}

bool TReadAheadStream::Open(const std::string&) {
    return false;
}

bool TReadAheadStream::CreateNew(const std::string&) {
    return false;
}

// Empties the window so that no stale bytes are served.
bool TReadAheadStream::Close() {
    FOpened = false;
    FWindowFill = 0;
    return FFile.Close();
}

int32_t TReadAheadStream::Write(const void*, int32_t) {
    return 0;
}

int32_t TReadAheadStream::ReadFile(uint8_t* into, int32_t count) {
    // The file is moved only when it stands somewhere other than FPosition, so consecutive reads
    // need no seek.
    if (FFilePosition != FPosition) {
        if (FFile.Seek(FPosition, 0) != 0)
            return 0;
        FFilePosition = FPosition;
    }
    const int32_t got = FFile.Read(into, count);
    if (got > 0)
        FFilePosition += got;
    return got;
}

int32_t TReadAheadStream::Read(void* buffer, int32_t count) {
    if (!FFile.IsOpen() || count <= 0)
        return 0;
    uint8_t* into = static_cast<uint8_t*>(buffer);
    int32_t done = 0;
    while (done < count) {
        // Example: a window starting at 65536 and holding 65536 bytes, with FPosition at 70000,
        // gives inWindow 4464, so up to 61072 bytes are copied.
        const int64_t inWindow = static_cast<int64_t>(FPosition) - FWindowStart;
        if (inWindow >= 0 && inWindow < FWindowFill) {
            int32_t part = FWindowFill - static_cast<int32_t>(inWindow);
            if (part > count - done)
                part = count - done;
            std::memcpy(into + done, FWindow.data() + inWindow, static_cast<size_t>(part));
            FPosition += part;
            done += part;
            continue;
        }
        // At or past the end nothing more is read, so the result may be less than count.
        if (FPosition >= FSize)
            break;
        // A request for a whole window or more bypasses the window and leaves it as it was.
        if (count - done >= ReadAheadSize) {  // large enough to go straight to the caller
            const int32_t got = ReadFile(into + done, count - done);
            if (got <= 0)
                break;
            FPosition += got;
            done += got;
            continue;
        }
        // The refill starts at FPosition, and the loop then copies from the new window. A failed
        // or empty read leaves the window empty and ends the loop.
        const int32_t got = ReadFile(FWindow.data(), ReadAheadSize);
        FWindowStart = FPosition;
        FWindowFill = got > 0 ? got : 0;
        if (got <= 0)
            break;
    }
    return done;
}

int32_t TReadAheadStream::Seek(int32_t offset, int32_t origin) {
    if (origin < 0 || origin > 2)
        return STG_E_INVALIDFUNCTION;
    if (!FFile.IsOpen())
        return STG_E_INVALIDPOINTER;
    // Origins 0, 1 and 2 count from the start, from the current position and from the size. Only
    // FPosition changes here, and no file I/O happens.
    const int64_t base = origin == 0 ? 0 : origin == 1 ? FPosition : FSize;
    const int64_t target = base + offset;
    // Targets past FSize are accepted, and a Read there returns 0. Targets below 0 or above
    // INT32_MAX are refused.
    if (target < 0 || target > INT32_MAX)
        return STG_E_INVALIDPOINTER;
    FPosition = static_cast<int32_t>(target);
    return 0;
}
