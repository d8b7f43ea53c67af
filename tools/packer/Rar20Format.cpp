/*
 * Finds slots of lengths and distances by binary search in the shared base tables, which must
 * ascend.
 */
#include "Rar20Format.h"

#include <algorithm>
#include <cassert>

namespace Packer {

namespace Rar20 {

int32_t LengthSlotOf(uint32_t value) {
    assert(value <= 255);
    // upper_bound finds the first base above the value; the slot before it holds the last base at
    // or below it.
    const uint8_t* slotEnd = std::upper_bound(LengthBase, LengthBase + LengthSlots, value);
    return static_cast<int32_t>(slotEnd - LengthBase) - 1;
}

int32_t DistanceSlotOf(uint32_t distance) {
    assert(distance >= 1 && distance <= MaxDistance);
    // Distances start at 1, so the table is searched with the distance less one.
    const uint32_t* slotEnd =
        std::upper_bound(DistanceBase, DistanceBase + DistanceSlots, distance - 1);
    return static_cast<int32_t>(slotEnd - DistanceBase) - 1;
}

int32_t ShortSlotOf(uint32_t distance) {
    assert(distance >= 1 && distance <= MaxShortDistance);
    const uint8_t* slotEnd = std::upper_bound(ShortDistBase, ShortDistBase + ShortSlots,
                                              static_cast<uint8_t>(distance - 1));
    return static_cast<int32_t>(slotEnd - ShortDistBase) - 1;
}

}  // namespace Rar20

}  // namespace Packer
