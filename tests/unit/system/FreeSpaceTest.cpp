/*
 * Checks that FreeByteCount turns sectors per cluster, bytes per sector and free clusters into a
 * 32-bit free byte count. The product is taken in 64 bits and capped at 0xFFFFFFFF, and counts
 * that could not be read give 0.
 */
#include <gtest/gtest.h>

#include "FreeSpace.h"

namespace {

constexpr uint64_t GiB = 1024ull * 1024 * 1024;

struct TFreeCase {
    const char* What;
    // std::nullopt stands for counts the system could not report.
    std::optional<TDiskFreeCounts> Counts;
    uint32_t Expected;
};

// 4 KiB clusters (8 sectors of 512 bytes) unless a case says otherwise.
TDiskFreeCounts Clusters(uint64_t freeClusters, uint32_t sectors = 8, uint32_t bytes = 512) {
    // Fields in order: sectors per cluster, bytes per sector, free clusters. The count is cut to
    // 32 bits, so callers keep it below 2^32; 64 GiB / 4096 is 16,777,216.
    return {sectors, bytes, static_cast<uint32_t>(freeClusters)};
}

// For example, 1,048,575 clusters of 4096 bytes is 4,294,963,200 bytes, which fits as 0xFFFFF000;
// exactly 4 GiB is 2^32 and is capped at 0xFFFFFFFF.
const TFreeCase FreeCases[] = {
    {"4 GiB less one cluster", Clusters(4 * GiB / 4096 - 1), 0xFFFFF000u},
    {"4 GiB less one byte (1-byte sectors)", TDiskFreeCounts{1, 1, 0xFFFFFFFFu}, 0xFFFFFFFFu},
    {"exactly 4 GiB", Clusters(4 * GiB / 4096), 0xFFFFFFFFu},
    {"4 GiB and one byte (641-byte sectors: 4 GiB + 1 = 641 x 6700417)",
     TDiskFreeCounts{1, 641, 6700417}, 0xFFFFFFFFu},
    {"4 GiB and one cluster", Clusters(4 * GiB / 4096 + 1), 0xFFFFFFFFu},
    {"12 GiB", Clusters(12 * GiB / 4096), 0xFFFFFFFFu},
    {"12 GiB in 64 KiB clusters", Clusters(12 * GiB / 65536, 128, 512), 0xFFFFFFFFu},
    {"1 MiB", Clusters(256), 1024u * 1024},
    {"one 512-byte sector", TDiskFreeCounts{1, 512, 1}, 512u},
    {"nothing free", Clusters(0), 0u},
    {"one cluster of 4 GiB less one byte", TDiskFreeCounts{1, 0xFFFFFFFFu, 1}, 0xFFFFFFFFu},
    {"one cluster of 4 GiB", TDiskFreeCounts{2, 0x80000000u, 1}, 0xFFFFFFFFu},
    {"the largest counts", TDiskFreeCounts{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}, 0xFFFFFFFFu},
    {"the counts could not be read", std::nullopt, 0u},
};

TEST(FreeSpaceTest, ComputedInSixtyFourBitsAndHeldAtTheLargestCount) {
    for (const TFreeCase& c : FreeCases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(FreeByteCount(c.Counts), c.Expected);
    }
}

// A 32-bit product would make every one of these look full.
TEST(FreeSpaceTest, MultiplesOfFourGibibytesAreNotFull) {
    // Every step is a whole multiple of 2^32 bytes, whose low 32 bits are zero, so only the 64-bit
    // product and the cap keep the answer non-zero.
    for (uint64_t gib = 4; gib <= 64; gib += 4) {
        SCOPED_TRACE(gib);
        const TDiskFreeCounts counts = Clusters(gib * GiB / 4096);
        EXPECT_NE(FreeByteCount(counts), 0u);
    }
}

}  // namespace
