#pragma once
// The fixed numbers of the RAR 2.0 compressed format as the encoder needs them: alphabet sizes,
// the control symbols, and the slot tables that turn lengths and distances into symbols plus
// extra bits. A reader holds the same tables; both must agree to the bit.

#include <cstdint>

#include "Rar20Definitions.h"

namespace Packer {

namespace Rar20 {

// The format's facts, defined once beside the decoder; the encoder sees them under its own
// names and types.
constexpr int32_t WindowSize = static_cast<int32_t>(::WindowSize);
// The farthest distance the slots can express (983040 + 65535 + 1): exactly the window.
constexpr uint32_t MaxDistance = ::WindowSize;
constexpr int32_t MaxCodeLength = ::MaxCodeLength;

using ::AudioSymbols;
using ::DistSymbols;
using ::LzTableSize;
using ::MainSymbols;
using ::MaxChannels;
using ::MaxTableSize;
using ::PreSymbols;
using ::RepeatSymbols;

// Main alphabet: 0..255 literals, then these.
constexpr int32_t SymbolRepeatLast = RepeatLastMatch;
constexpr int32_t SymbolFirstRecent = FirstRecentMatch;  // 1st..4th most recent distance
constexpr int32_t SymbolFirstShort = FirstShortMatch;    // length 2, short distance slot
constexpr int32_t SymbolNewTable = NewTableHeader;
constexpr int32_t SymbolFirstLong = FirstLongMatch;  // length slot of a long match
// Audio alphabet: 0..255 deltas, then the table switch.
constexpr int32_t AudioSymbolNewTable = AudioNewTableHeader;

using ::DistanceBase;
using ::DistanceExtra;
using ::DistanceSlots;
using ::LengthBase;
using ::LengthExtra;
using ::LengthSlots;
using ::ShortDistBase;
using ::ShortDistExtra;
using ::ShortSlots;

// Length slot of a value 0..255 (the length less its fixed offset).
int32_t LengthSlotOf(uint32_t value);
// Distance slot of a distance 1..MaxDistance.
int32_t DistanceSlotOf(uint32_t distance);
// Short distance slot of a distance 1..256.
int32_t ShortSlotOf(uint32_t distance);

// Far distances cost length: a long match at 0x2000 or more is one byte longer than its slot
// says, at 0x40000 or more two bytes; a match at a recent distance also gains one above 0x100.
inline uint32_t LongLengthBonus(uint32_t distance) {
    return (distance >= LongerFrom ? 1u : 0u) + (distance >= LongerStillFrom ? 1u : 0u);
}
inline uint32_t RecentLengthBonus(uint32_t distance) {
    return LongLengthBonus(distance) + (distance >= RecentLongerFrom ? 1u : 0u);
}
// Shortest and longest lengths each match kind can express at a distance.
inline uint32_t MinLongLength(uint32_t distance) {
    return 3 + LongLengthBonus(distance);
}
inline uint32_t MaxLongLength(uint32_t distance) {
    return 258 + LongLengthBonus(distance);
}
inline uint32_t MinRecentLength(uint32_t distance) {
    return 2 + RecentLengthBonus(distance);
}
inline uint32_t MaxRecentLength(uint32_t distance) {
    return 257 + RecentLengthBonus(distance);
}
constexpr uint32_t MaxMatchLength = LongestMatch;
constexpr uint32_t MaxShortDistance = 256;

}  // namespace Rar20

}  // namespace Packer
