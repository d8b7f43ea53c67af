// CopyMatchBytes against the format's byte-by-byte copy with masked indexes: overlapping
// and apart, sources behind and ahead, both ends of the ring, distances 0 and 1 MB, counts
// around every unit size. Also that nothing beyond the count changes.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "MatchCopy.h"

namespace {

void CopyByteByByte(uint8_t* window, uint32_t pos, uint32_t distance, uint32_t count) {
    for (uint32_t i = 0; i < count; i++)
        window[(pos + i) & WindowMask] = window[(pos - distance + i) & WindowMask];
}

TEST(MatchCopyTest, GivesWhatTheByteByByteCopyGives) {
    auto expected = std::make_unique<uint8_t[]>(WindowSize);
    auto actual = std::make_unique<uint8_t[]>(WindowSize);
    auto pristine = std::make_unique<uint8_t[]>(WindowSize);
    uint32_t seed = 7;
    for (uint32_t i = 0; i < WindowSize; i++) {
        seed = seed * 1103515245u + 12345u;
        pristine[i] = static_cast<uint8_t>(seed >> 16);
    }
    std::memcpy(expected.get(), pristine.get(), WindowSize);
    std::memcpy(actual.get(), pristine.get(), WindowSize);

    const uint32_t positions[] = {0, 3, 100, 5000, WindowSize / 2, WindowSize - 300,
                                  WindowSize - 16, WindowSize - 1};
    std::vector<uint32_t> distances = {0, WindowSize, WindowSize - 1, WindowSize - 15,
                                       WindowSize - 16, WindowSize - 17, WindowSize - 200,
                                       WindowSize - 260, 4097, 300, 255, 200};
    for (uint32_t d = 1; d <= 40; d++)
        distances.push_back(d);
    const uint32_t counts[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 100, 259, 260};
    // What a copy may touch, with a margin on each side that must stay as it was.
    const uint32_t margin = 32;
    for (uint32_t pos : positions) {
        for (uint32_t distance : distances) {
            for (uint32_t count : counts) {
                CopyByteByByte(expected.get(), pos, distance, count);
                CopyMatchBytes(actual.get(), pos, distance, count);
                for (uint32_t i = 0; i < count + 2 * margin; i++) {
                    const uint32_t at = (pos - margin + i) & WindowMask;
                    ASSERT_EQ(actual[at], expected[at])
                        << "pos " << pos << ", distance " << distance << ", count " << count
                        << ": byte " << at;
                    expected[at] = actual[at] = pristine[at];
                }
            }
        }
    }
}

}  // namespace
