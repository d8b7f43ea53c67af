#pragma once
// The fixed facts of the RAR 2.0 format, defined once for the reader, the decoders and the
// packer: block types and flags, header sizes, the alphabets and their control symbols, the
// slot tables that turn symbols into lengths and distances, and the CRC-32 table. The decoder
// and the packer must agree on every one of these to the bit.

#include <array>
#include <cstdint>

// Blocks and their flags.
constexpr uint8_t BlockTypeMain = 0x73;
constexpr uint8_t BlockTypeFile = 0x74;
constexpr uint8_t BlockTypeSub = 0x77;
constexpr uint16_t BlockHasData = 0x8000;  // a data area of ExtraSize/PackedSize follows
constexpr uint16_t FileContinuedFromPrevious = 0x0001;
constexpr uint16_t FileContinuedInNext = 0x0002;
constexpr uint16_t FileSolid = 0x0010;
constexpr uint16_t ArchiveIsSolid = 0x08;

constexpr int32_t MarkerSize = 7;
constexpr int32_t BlockPrefixSize = 7;  // CRC, type, flags, size: every block starts with these
constexpr int32_t MainHeaderFixedSize = 13;
constexpr int32_t OldMainHeaderFixedSize = 7;
constexpr int32_t FileHeaderFixedSize = 32;

constexpr uint8_t MethodStored = 0x30;

// The window: every distance the format can express (at most 0x100000) lies inside it.
constexpr uint32_t WindowSize = 0x100000;
constexpr uint32_t WindowMask = WindowSize - 1;
constexpr int32_t MaxCodeLength = 15;

// Alphabets.
constexpr int32_t MaxChannels = 4;     // multimedia channels
constexpr int32_t MainSymbols = 298;   // literals, matches, control symbols
constexpr int32_t DistSymbols = 48;    // distance slots of long matches
constexpr int32_t RepeatSymbols = 28;  // length slots of matches at a recent distance
constexpr int32_t AudioSymbols = 257;  // deltas 0..255, 256 = new table header
constexpr int32_t PreSymbols = 19;     // code lengths 0..15 and the runs 16, 17, 18
constexpr int32_t LzTableSize = MainSymbols + DistSymbols + RepeatSymbols;  // 374
constexpr int32_t MaxTableSize = MaxChannels * AudioSymbols;  // the longest table header, 1028
constexpr int32_t MaxTableSymbols = MainSymbols;              // the largest single alphabet

// Symbols of the main alphabet beyond the literals.
constexpr uint32_t RepeatLastMatch = 256;
constexpr uint32_t FirstRecentMatch = 257;  // 257..260: 1st..4th most recent distance
constexpr uint32_t FirstShortMatch = 261;   // 261..268: length 2, short distance slots
constexpr uint32_t NewTableHeader = 269;
constexpr uint32_t FirstLongMatch = 270;  // 270..297: length slots, distance from DistTable
constexpr uint32_t AudioNewTableHeader = 256;

// Length slots, shared by long matches (base + 3) and matches at a recent distance (base + 2).
constexpr int32_t LengthSlots = RepeatSymbols;
constexpr int32_t DistanceSlots = DistSymbols;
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

// Far matches are sent shorter than they are: each of these distances that a match reaches
// adds 1 to its length (the first one only for matches at a recent distance).
constexpr uint32_t RecentLongerFrom = 0x101;
constexpr uint32_t LongerFrom = 0x2000;
constexpr uint32_t LongerStillFrom = 0x40000;
constexpr uint32_t LongestMatch = 260;

// The standard CRC-32 (reflected, polynomial 0xEDB88320), computed at compile time.
constexpr std::array<uint32_t, 256> MakeCrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t index = 0; index < 256; ++index) {
        uint32_t value = index;
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 1) ? (value >> 1) ^ 0xEDB88320u : value >> 1;
        table[index] = value;
    }
    return table;
}
inline constexpr std::array<uint32_t, 256> CrcTable = MakeCrcTable();
