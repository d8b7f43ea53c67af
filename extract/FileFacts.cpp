/*
 * Computes a file's size and CRC-32 by reading it in 32 KB chunks to its end; the path overload
 * opens the file, hands it to the handle overload and closes it on either outcome.
 */
#include "FileFacts.h"

#include "Checksum.h"

namespace {

constexpr int32_t ChunkSize = 32 * 1024;

}  // namespace

bool ReadFileFacts(Platform::FileHandle file, TFileFacts& facts) {
    uint8_t chunk[ChunkSize];
    int64_t size = 0;
    uint32_t crc = 0xFFFFFFFF;
    for (;;) {
        const int32_t got = Platform::ReadBytes(file, chunk, ChunkSize);
        // A failed read returns before `facts` is touched, so it keeps its earlier values.
        if (got < 0)
            return false;
        if (got == 0)
            break;
        crc = UpdateCrc32(crc, chunk, got);
        size += got;
    }
    facts.Size = size;
    // The CRC starts as all ones and is inverted here, the usual CRC-32 form.
    facts.Crc = ~crc;
    return true;
}

bool ReadFileFacts(const std::string& path, TFileFacts& facts) {
    const Platform::FileHandle file = Platform::OpenFileForReading(path);
    if (file == Platform::NoFile)
        return false;
    const bool read = ReadFileFacts(file, facts);
    Platform::CloseFile(file);
    return read;
}
