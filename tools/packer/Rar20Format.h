#pragma once
// The fixed numbers of the RAR 2.0 compressed format as the encoder needs them: alphabet sizes,
// the control symbols, and the slot tables that turn lengths and distances into symbols plus
// extra bits. A reader holds the same tables; both must agree to the bit.

#include <cstdint>

namespace Packer {

namespace Rar20 {

constexpr int32_t WindowSize = 0x100000;
// The farthest distance the slots can express (983040 + 65535 + 1): exactly the window.
constexpr uint32_t MaxDistance = 0x100000;
constexpr int32_t MaxCodeLength = 15;

constexpr int32_t MainSymbols = 298;
constexpr int32_t DistSymbols = 48;
constexpr int32_t RepeatSymbols = 28;
constexpr int32_t AudioSymbols = 257;
constexpr int32_t PreSymbols = 19;
constexpr int32_t LzTableSize = MainSymbols + DistSymbols + RepeatSymbols;  // 374
constexpr int32_t MaxChannels = 4;
constexpr int32_t MaxTableSize = MaxChannels * AudioSymbols;  // 1028

// Main alphabet: 0..255 literals, then these.
constexpr int32_t SymbolRepeatLast = 256;
constexpr int32_t SymbolFirstRecent = 257;  // 257..260: 1st..4th most recent distance
constexpr int32_t SymbolFirstShort = 261;   // 261..268: length 2, short distance slot
constexpr int32_t SymbolNewTable = 269;
constexpr int32_t SymbolFirstLong = 270;  // 270..297: length slot of a long match
// Audio alphabet: 0..255 deltas, then the table switch.
constexpr int32_t AudioSymbolNewTable = 256;

constexpr int32_t LengthSlots = 28;
constexpr int32_t DistanceSlots = 48;
constexpr int32_t ShortSlots = 8;

constexpr uint8_t LengthBase[LengthSlots] = {0,  1,  2,  3,   4,   5,   6,   7,  8,  10,
                                             12, 14, 16, 20,  24,  28,  32,  40, 48, 56,
                                             64, 80, 96, 112, 128, 160, 192, 224};
constexpr uint8_t LengthExtra[LengthSlots] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2,
                                              2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5};
constexpr uint32_t DistanceBase[DistanceSlots] = {
    0,      1,      2,      3,      4,      6,      8,      12,     16,     24,     32,     48,
    64,     96,     128,    192,    256,    384,    512,    768,    1024,   1536,   2048,   3072,
    4096,   6144,   8192,   12288,  16384,  24576,  32768,  49152,  65536,  98304,  131072, 196608,
    262144, 327680, 393216, 458752, 524288, 589824, 655360, 720896, 786432, 851968, 917504, 983040};
constexpr uint8_t DistanceExtra[DistanceSlots] = {
    0,  0,  0,  0,  1,  1,  2,  2,  3,  3,  4,  4,  5,  5,  6,  6,  7,  7,  8,  8,  9,  9,  10, 10,
    11, 11, 12, 12, 13, 13, 14, 14, 15, 15, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16};
constexpr uint8_t ShortDistBase[ShortSlots] = {0, 4, 8, 16, 32, 64, 128, 192};
constexpr uint8_t ShortDistExtra[ShortSlots] = {2, 2, 3, 4, 5, 6, 6, 6};

// Length slot of a value 0..255 (the length less its fixed offset).
int32_t LengthSlotOf(uint32_t value);
// Distance slot of a distance 1..MaxDistance.
int32_t DistanceSlotOf(uint32_t distance);
// Short distance slot of a distance 1..256.
int32_t ShortSlotOf(uint32_t distance);

// Far distances cost length: a long match at 0x2000 or more is one byte longer than its slot
// says, at 0x40000 or more two bytes; a match at a recent distance also gains one above 0x100.
inline uint32_t LongLengthBonus(uint32_t distance) {
    return (distance >= 0x2000 ? 1u : 0u) + (distance >= 0x40000 ? 1u : 0u);
}
inline uint32_t RecentLengthBonus(uint32_t distance) {
    return LongLengthBonus(distance) + (distance >= 0x101 ? 1u : 0u);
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
constexpr uint32_t MaxMatchLength = 260;
constexpr uint32_t MaxShortDistance = 256;

}  // namespace Rar20

}  // namespace Packer
