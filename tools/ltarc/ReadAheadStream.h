#pragma once
// An archive file as the tool reads it: through a window of ReadAheadSize bytes, so that the
// reader's many small reads and seeks (a 32-byte header, a name, a seek to the next block, the
// size and the position asked again and again) are served from memory, and the file is read in
// large pieces with few calls into the system. Read-only; the file must not change meanwhile.

#include <cstdint>
#include <vector>

#include "Streams.h"

constexpr int32_t ReadAheadSize = 65536;

class TReadAheadStream : public TAbstractStream {
public:
    // `file` is open for reading and outlives this stream; the stream starts at offset 0.
    explicit TReadAheadStream(TMyFileStream& file);

    bool Open(const std::string& name) override;       // not supported: false
    bool CreateNew(const std::string& name) override;  // not supported: false
    bool Close() override;                             // closes the file
    int32_t Write(const void* buffer, int32_t count) override;  // not supported: 0
    int32_t Read(void* buffer, int32_t count) override;
    // As the file stream's Seek: a position past the end is allowed, a negative one is not.
    int32_t Seek(int32_t offset, int32_t origin) override;
    int32_t GetPosition() override { return FFile.IsOpen() ? FPosition : -1; }
    int32_t GetSize() override { return FFile.IsOpen() ? FSize : -1; }

private:
    // Reads from the file at FPosition; the file is moved there first unless it stands there.
    int32_t ReadFile(uint8_t* into, int32_t count);

    TMyFileStream& FFile;
    std::vector<uint8_t> FWindow;
    int32_t FWindowStart = 0;  // file offset of FWindow[0]
    int32_t FWindowFill = 0;   // bytes of FWindow that hold the file's bytes
    int32_t FPosition = 0;     // where the next Read starts
    int32_t FFilePosition = 0;  // where the file itself stands
    int32_t FSize = 0;
};
