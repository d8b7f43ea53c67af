#include "DecodeTable.h"

#include <cassert>
#include <cstring>

namespace {

// Bits of the look-ahead that decide a symbol: the search ignores the lowest of the 16.
constexpr int32_t DecidingBits = 15;
constexpr int32_t PrefixSpan = 1 << (DecidingBits - LookupBits);  // values per root entry

struct TSearchResult {
    uint32_t Length;
    uint32_t Index;  // into Symbols, before an index beyond SymbolCount falls back to 0
};

// The format's decoding of a 15-bit value (the look-ahead without its lowest bit). The value
// is known to lie beyond Limits[shortest - 1].
TSearchResult Search(const TDecodeTable& table, uint32_t value, uint32_t shortest = 1) {
    const uint32_t bits = value << 1;
    // The smallest length whose limit lies beyond the bits, 15 when none of 1..14 does.
    uint32_t length = shortest;
    while (length < 15 && bits >= table.Limits[length])
        length++;
    return {length, table.Starts[length] + ((bits - table.Limits[length - 1]) >> (16 - length))};
}

uint16_t EntryOf(const TDecodeTable& table, TSearchResult result) {
    const uint32_t index = result.Index < table.SymbolCount ? result.Index : 0;
    return static_cast<uint16_t>(result.Length << LookupLengthShift | table.Symbols[index]);
}

// Two values decode alike, and so does every value between them: same length, and the same
// slot, or both beyond the symbols (which all decode as Symbols[0]).
bool SameOutcome(const TDecodeTable& table, TSearchResult a, TSearchResult b) {
    if (a.Length != b.Length)
        return false;
    return a.Index == b.Index || (a.Index >= table.SymbolCount && b.Index >= table.SymbolCount);
}

// Sets `count` entries (a power of two) to `entry`, four at a time where there are four: the
// short codes of a table fill most of its 1024 root entries, and a non-solid entry builds
// four tables.
void FillEntries(uint16_t* entries, uint32_t count, uint16_t entry) {
    if (count < 4) {
        for (uint32_t i = 0; i < count; i++)
            entries[i] = entry;
        return;
    }
    const uint64_t four = entry * 0x0001000100010001ull;
    for (uint32_t i = 0; i < count; i += 4)
        std::memcpy(entries + i, &four, sizeof four);
}

void BuildLookup(TDecodeTable& table) {
    uint16_t* lookup = table.Lookup;
    // Codes of up to LookupBits bits, length by length: the values of length L start where
    // those of L - 1 end (Limits are left-justified, so halve them for 15-bit values), and
    // each code covers 2^(LookupBits - L) root entries. Every limit of these lengths is a
    // multiple of a root entry's span, so each root entry lies within one code.
    uint32_t value = 0;
    for (uint32_t length = 1; length <= static_cast<uint32_t>(LookupBits); length++) {
        const uint32_t end = (table.Limits[length] + 1) >> 1;
        const uint32_t span = 1u << (LookupBits - length);
        uint32_t index = table.Starts[length];
        for (; value < end; value += span * PrefixSpan, index++) {
            const uint16_t entry = EntryOf(table, {length, index});
            FillEntries(lookup + (value >> (DecidingBits - LookupBits)), span, entry);
        }
    }
    // Longer codes: a root entry whose values all decode alike holds that symbol (the tail
    // of an incomplete code), any other one a subtable indexed by as many further bits as
    // its longest code needs.
    int32_t next = LookupRootSize;
    for (uint32_t prefix = value / PrefixSpan; prefix < static_cast<uint32_t>(LookupRootSize);
         prefix++) {
        const uint32_t first = prefix * PrefixSpan;
        const TSearchResult low = Search(table, first, LookupBits + 1);
        const TSearchResult high = Search(table, first + PrefixSpan - 1, LookupBits + 1);
        if (SameOutcome(table, low, high)) {
            lookup[prefix] = EntryOf(table, low);
            continue;
        }
        assert(high.Length > static_cast<uint32_t>(LookupBits));
        const int32_t subBits = static_cast<int32_t>(high.Length) - LookupBits;
        if (next + (1 << subBits) > LookupRootSize + LookupSubtableRoom) {
            lookup[prefix] = LookupSearch;
            continue;
        }
        lookup[prefix] = static_cast<uint16_t>(LookupSubtableFlag | subBits << 12 | next);
        for (int32_t i = 0; i < (1 << subBits); i++)
            lookup[next + i] = EntryOf(
                table, Search(table, first + (static_cast<uint32_t>(i) << (DecidingBits -
                                                                             high.Length)),
                              low.Length));
        next += 1 << subBits;
    }
}

}  // namespace

void BuildDecodeTable(const uint8_t* lengths, TDecodeTable& table, int32_t count) {
    assert(count > 0 && count <= MaxTableSymbols);
    // Counted in four interleaved sets and added up: runs of equal lengths, which are common,
    // would otherwise make each count wait for the one before.
    uint32_t counts[4][16] = {};
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        counts[0][lengths[i] & 15]++;
        counts[1][lengths[i + 1] & 15]++;
        counts[2][lengths[i + 2] & 15]++;
        counts[3][lengths[i + 3] & 15]++;
    }
    for (; i < count; i++)
        counts[0][lengths[i] & 15]++;
    uint32_t lengthCount[16];
    for (int32_t length = 0; length < 16; length++)
        lengthCount[length] = counts[0][length] + counts[1][length] + counts[2][length] +
                              counts[3][length];
    lengthCount[0] = 0;

    uint32_t nextSlot[16];
    uint32_t codes = 0;
    table.Limits[0] = 0;
    table.Starts[0] = 0;
    for (int32_t length = 1; length < 16; length++) {
        codes = 2 * (codes + lengthCount[length]);
        uint32_t limit = codes << (15 - length);
        table.Limits[length] = limit < 0xFFFF ? limit : 0xFFFF;
        table.Starts[length] = table.Starts[length - 1] + lengthCount[length - 1];
        nextSlot[length] = table.Starts[length];
    }
    for (int32_t i = 0; i < count; i++) {
        uint32_t length = lengths[i] & 15;
        if (length != 0)
            table.Symbols[nextSlot[length]++] = static_cast<uint32_t>(i);
    }
    table.SymbolCount = static_cast<uint32_t>(count);
    BuildLookup(table);
}

uint32_t SearchDecodeTable(const TDecodeTable& table, uint32_t peek) {
    return EntryOf(table, Search(table, (peek & 0xFFFF) >> 1));
}
