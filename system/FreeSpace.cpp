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
    if (counts->FreeClusters > Limit / clusterBytes)
        return static_cast<uint32_t>(Limit);
    return static_cast<uint32_t>(counts->FreeClusters * clusterBytes);
}
