#pragma once
// Byte streams of the extraction run: the payload archive is read through a resource stream,
// each extracted file is written through a file stream. Sizes, positions and counts are 32-bit
// signed, so a stream holds at most 2 GiB - 1 bytes.

#include <cstdint>
#include <string>

#include "PlatformFile.h"

// A file time as archives keep it: DOS date and time, read as local time.
struct TDosTimeStamp {
    uint16_t DosDate;
    uint16_t DosTime;
};

class TAbstractStream {
public:
    TAbstractStream() = default;
    virtual ~TAbstractStream() = default;
    TAbstractStream(const TAbstractStream&) = delete;
    TAbstractStream& operator=(const TAbstractStream&) = delete;

    virtual bool Open(const std::string& name) = 0;
    virtual bool CreateNew(const std::string& name) = 0;
    virtual bool Close() = 0;
    virtual int32_t Write(const void* buffer, int32_t count) = 0;  // bytes written, 0 on failure
    virtual int32_t Read(void* buffer, int32_t count) = 0;  // bytes read, 0 at the end or failure
    // Origin 0 from the start, 1 from the current position, 2 from the end. 0 on success,
    // STG_E_INVALIDFUNCTION for another origin, STG_E_INVALIDPOINTER when it cannot move.
    virtual int32_t Seek(int32_t offset, int32_t origin) = 0;
    virtual int32_t GetPosition() = 0;
    virtual int32_t GetSize() = 0;

    const std::string& Name() const { return FName; }
    bool IsOpen() const { return FOpened; }

protected:
    std::string FName;  // the last name opened successfully; kept after Close
    bool FOpened = false;
};

class TMyFileStream : public TAbstractStream {
public:
    ~TMyFileStream() override;

    bool Open(const std::string& name) override;
    bool CreateNew(const std::string& name) override;
    bool Close() override;
    int32_t Write(const void* buffer, int32_t count) override;
    int32_t Read(void* buffer, int32_t count) override;
    int32_t Seek(int32_t offset, int32_t origin) override;
    int32_t GetPosition() override;
    int32_t GetSize() override;

    // Creates a file that does not exist yet; false for any existing name (a symbolic link
    // included), which is never truncated or followed.
    bool CreateExclusive(const std::string& name);
    // Opens an existing file for reading only (an archive the user may not write to).
    bool OpenForReading(const std::string& name);

    // Creation time now; last access and last write `stamp`. The stream must be open.
    void StampTime(const TDosTimeStamp& stamp);
    // Closes the stream and removes the file of the last Open or CreateNew; nothing when the
    // stream was never opened successfully. A failed deletion is not reported.
    void Delete();

private:
    bool OpenWith(const std::string& name, Platform::FileHandle (*openFile)(const std::string&));

    Platform::FileHandle FFile = Platform::NoFile;
    std::string FFilePath;  // path of the last Open or CreateNew attempt
};

// Read-only stream over a resource of type "ARC" of the running executable.
class TMyResourceStream : public TAbstractStream {
public:
    ~TMyResourceStream() override;

    // Opening the name already open rewinds; another name switches resources.
    bool Open(const std::string& name) override;
    bool CreateNew(const std::string& name) override;           // not supported: aborts
    int32_t Write(const void* buffer, int32_t count) override;  // not supported: aborts
    bool Close() override;
    int32_t Read(void* buffer, int32_t count) override;
    int32_t Seek(int32_t offset, int32_t origin) override;
    int32_t GetPosition() override { return FPosition; }
    int32_t GetSize() override { return FSize; }

private:
    int32_t FPosition = 0;
    const uint8_t* FData = nullptr;
    Platform::ResourceHandle FResHandle = nullptr;
    int32_t FSize = 0;
};
