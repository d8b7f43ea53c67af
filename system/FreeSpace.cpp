#include "FreeSpace.h"

uint32_t FreeByteCount(const std::optional<TDiskFreeCounts>& counts) {
    if (!counts)
        return 0;
    // At most 2^96 in theory; a cluster count and cluster size that large exist nowhere, but the
    // product must still not wrap, so it is taken step by step and held at the limit.
    constexpr uint64_t Limit = 0xFFFFFFFFu;
    const uint64_t clusterBytes =
        static_cast<uint64_t>(counts->BytesPerSector) * counts->SectorsPerCluster;
    if (clusterBytes == 0 || counts->FreeClusters == 0)
        return 0;
    // Past the limit, one cluster is already too many; below it, both factors fit in 32 bits
    // and their product in 64. (No division: on i686 it would take in the runtime's helper.)
    if (clusterBytes > Limit)
        return static_cast<uint32_t>(Limit);
    const uint64_t bytes = counts->FreeClusters * clusterBytes;
    return static_cast<uint32_t>(bytes > Limit ? Limit : bytes);
}
