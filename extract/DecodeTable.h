#pragma once
// A canonical Huffman code ready for decoding, and its construction from code lengths. The
// table keeps the format's own description of the code (Limits, Starts, Symbols: the symbol
// that a 16-bit look-ahead decodes to is defined by a search over Limits) and, derived from
// it, a lookup that gives the same answer in one step for codes of up to LookupBits bits and
// in two for longer ones.

#include <cstdint>

#include "Rar20Definitions.h"

// The first step looks up the next LookupBits bits. 10 bits cover nearly every literal and
// match symbol of text and binaries; longer codes take a second lookup in a subtable of the
// Subtable room.
constexpr int32_t LookupBits = 10;
constexpr int32_t LookupRootSize = 1 << LookupBits;
// Codes are laid out by length, so a subtable holds about one entry per code except where two
// lengths meet: at most 298 codes plus six such boundaries of 32 entries, 490 in all. Should a
// set ever need more, the prefixes that do not fit go to the search over Limits, which gives
// the same symbols.
constexpr int32_t LookupSubtableRoom = 512;

// Lookup entries, 16 bits:
//   a symbol:   bit 15 clear; code length in bits 9..12, symbol in bits 0..8
//   a subtable: bit 15 set; its index bits (1..5) in bits 12..14, its first entry in 0..11
//   LookupSearch: the search over Limits decides
constexpr uint16_t LookupSubtableFlag = 0x8000;
constexpr uint16_t LookupSearch = 0xFFFF;
constexpr int32_t LookupLengthShift = 9;
constexpr uint32_t LookupSymbolMask = 0x1FF;

struct TDecodeTable {
    uint32_t SymbolCount;
    // Limits[L]: first left-justified 16-bit code value beyond all codes of length <= L,
    // capped at 0xFFFF; Limits[0] = 0. Never decreasing.
    uint32_t Limits[16];
    uint32_t Starts[16];  // index in Symbols of the first symbol with code length L
    // The symbols with a code, by length and then by value. Slots beyond them keep what an
    // earlier table left there; a code beyond an incomplete set decodes to such a slot.
    uint32_t Symbols[MaxTableSymbols];
    // Indexed by the next LookupBits bits: a symbol with its length, or where to look next.
    uint16_t Lookup[LookupRootSize + LookupSubtableRoom];
};

void BuildDecodeTable(const uint8_t* lengths, TDecodeTable& table, int32_t count);

// The entry (length << LookupLengthShift | symbol) that the search over Limits gives for the
// 16-bit look-ahead `peek`: the format's definition of decoding, which the lookup reproduces.
uint32_t SearchDecodeTable(const TDecodeTable& table, uint32_t peek);

// The entry for the bits at the top of `bits` (at least 15 of them valid).
inline uint32_t LookUpSymbol(const TDecodeTable& table, uint64_t bits) {
    uint32_t entry = table.Lookup[bits >> (64 - LookupBits)];
    if (entry & LookupSubtableFlag) [[unlikely]] {
        if (entry == LookupSearch)
            return SearchDecodeTable(table, static_cast<uint32_t>(bits >> 48));
        const uint32_t subBits = (entry >> 12) & 7;
        entry = table.Lookup[(entry & 0xFFF) + ((bits << LookupBits) >> (64 - subBits))];
    }
    return entry;
}
