#pragma once
// What the LZ mode sends: tokens (a literal or one of four match kinds), the decoder's match
// history they depend on, and their symbols in the three LZ tables.

#include <array>
#include <cstdint>
#include <vector>

#include "BitWriter.h"
#include "Rar20Format.h"

namespace Packer {

enum class TTokenKind : uint8_t {
    Literal,     // main symbol = the byte
    RepeatLast,  // 256: the last match again, same length and distance
    Recent,      // 257..260: a match at one of the four latest distances
    Short,       // 261..268: two bytes at most 256 back
    Long,        // 270..297: length slot, then a distance slot
};

struct TLzToken {
    TTokenKind Kind;
    uint8_t Value;  // Literal: the byte; Recent: 0..3, which latest distance
    uint16_t Length;
    uint32_t Distance;
};

// The match history the decoder keeps: every match, whatever its kind, pushes its distance, and
// the last one's length is what symbol 256 repeats. Zero before the first match.
struct TLzHistory {
    std::array<uint32_t, 4> Recent{};  // newest first
    uint32_t LastLength = 0;

    void Push(uint32_t distance, uint32_t length) {
        Recent = {distance, Recent[0], Recent[1], Recent[2]};
        LastLength = length;
    }
    void Apply(const TLzToken& token) {
        if (token.Kind != TTokenKind::Literal)
            Push(token.Distance, token.Length);
    }
};

struct TLzFrequencies {
    std::array<uint32_t, Rar20::MainSymbols> Main{};
    std::array<uint32_t, Rar20::DistSymbols> Dist{};
    std::array<uint32_t, Rar20::RepeatSymbols> Repeat{};
};

// The code lengths of the three LZ tables, in the order a table header sends them.
using TLzLengths = std::array<uint8_t, Rar20::LzTableSize>;

// Bits each symbol costs; symbols without a code are priced as if they got a long one.
struct TLzPrices {
    std::array<uint32_t, Rar20::MainSymbols> Main{};
    std::array<uint32_t, Rar20::DistSymbols> Dist{};
    std::array<uint32_t, Rar20::RepeatSymbols> Repeat{};
};

void CountToken(const TLzToken& token, TLzFrequencies& frequencies);
// Extra bits a token carries beside its symbols.
uint32_t ExtraBitsOf(const TLzToken& token);
// Bits a token costs under `prices`.
uint32_t PriceOf(const TLzToken& token, const TLzPrices& prices);

// Lengths for the three tables from symbol counts; the table switch always gets a code so
// that the next block (or the next solid entry) can replace these tables.
TLzLengths BuildLzLengths(TLzFrequencies frequencies);
TLzPrices PricesFromLengths(const TLzLengths& lengths);
// A guess for the first block, before any statistics exist.
TLzPrices InitialPrices();
// True when every symbol counted has a code in `lengths`.
bool LengthsCover(const TLzLengths& lengths, const TLzFrequencies& frequencies);
uint64_t CodedBits(const TLzFrequencies& frequencies, const TLzLengths& lengths);

// The canonical codes of the three tables, ready for writing.
class TLzCodeWriter {
public:
    explicit TLzCodeWriter(const TLzLengths& lengths);
    void WriteToken(TBitWriter& out, const TLzToken& token) const;
    void WriteMainSymbol(TBitWriter& out, int32_t symbol) const;

private:
    TLzLengths FLengths;
    std::vector<uint16_t> FCodes;  // the three tables' codes, side by side like the lengths
};

}  // namespace Packer
