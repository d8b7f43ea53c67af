#pragma once
// The free bytes of a drive from the counts the system reports for it. Portable, so that the
// arithmetic is tested natively with counts no test machine's disk has.

#include <cstdint>
#include <optional>

// What GetDiskFreeSpaceA reports for a drive root.
struct TDiskFreeCounts {
    uint32_t SectorsPerCluster = 0;
    uint32_t BytesPerSector = 0;
    uint32_t FreeClusters = 0;
};

// Free bytes as a 32-bit count: the product taken in 64 bits and held at 0xFFFFFFFF, so that a
// drive with 4 GiB (or any multiple of it) free does not look full. 0 when the counts could not
// be read.
uint32_t FreeByteCount(const std::optional<TDiskFreeCounts>& counts);
