/*
 * Maps each LZ token to the main symbol, optional second-table symbol and extra bits the decoder
 * reads, and derives counting, pricing and writing from that one mapping so they cannot disagree.
 * The three tables share one index space (main symbols, then distance slots from DistOffset, then
 * repeat slots from RepeatOffset), which is the layout of TLzLengths and of the writer's codes.
 * Counts feed BuildLzLengths, whose lengths give prices for the next parse and codes for
 * TLzCodeWriter.
 */
#include "LzTokens.h"

#include <algorithm>
#include <cassert>

#include "HuffmanCode.h"

namespace Packer {

namespace {

// Callers test RepeatOffset first: a joint index at or past it is a repeat slot, otherwise one at
// or past DistOffset is a distance slot.
constexpr int32_t DistOffset = Rar20::MainSymbols;
constexpr int32_t RepeatOffset = Rar20::MainSymbols + Rar20::DistSymbols;

// The symbols and extra bits of one token, in the order the decoder reads them.
struct TTokenSymbols {
    int32_t Main;
    uint32_t Extra1, Extra1Bits;
    int32_t Second;  // index into the joint lengths (dist or repeat table), or -1
    uint32_t Extra2, Extra2Bits;
};

// Second stays -1 for literals, RepeatLast and short matches, which send no second-table code.
TTokenSymbols SymbolsOf(const TLzToken& token) {
    using namespace Rar20;
    TTokenSymbols s{0, 0, 0, -1, 0, 0};
    switch (token.Kind) {
        case TTokenKind::Literal:
            s.Main = token.Value;
            break;
        case TTokenKind::RepeatLast:
            s.Main = SymbolRepeatLast;
            break;
        case TTokenKind::Recent: {
            assert(token.Value < 4);
            s.Main = SymbolFirstRecent + token.Value;
            // The length is sent relative to MinRecentLength of its distance, so value 0 is the
            // shortest length allowed and a shorter one would wrap. Its slot is coded in the
            // repeat table and the remainder follows as Extra2.
            const uint32_t value = token.Length - MinRecentLength(token.Distance);
            const int32_t slot = LengthSlotOf(value);
            s.Second = RepeatOffset + slot;
            s.Extra2 = value - LengthBase[slot];
            s.Extra2Bits = LengthExtra[slot];
            break;
        }
        case TTokenKind::Short: {
            assert(token.Length == 2);
            const int32_t slot = ShortSlotOf(token.Distance);
            s.Main = SymbolFirstShort + slot;
            // Distances start at 1. The zero-based value is split into the slot's base and its
            // extra bits. Short tokens are fixed at two bytes, so no length is sent.
            s.Extra1 = token.Distance - 1 - ShortDistBase[slot];
            s.Extra1Bits = ShortDistExtra[slot];
            break;
        }
        case TTokenKind::Long: {
            // The length slot and its extra bits come first, then the distance slot and its extra
            // bits, which is the order WriteToken emits them.
            const uint32_t value = token.Length - MinLongLength(token.Distance);
            const int32_t lengthSlot = LengthSlotOf(value);
            s.Main = SymbolFirstLong + lengthSlot;
            s.Extra1 = value - LengthBase[lengthSlot];
            s.Extra1Bits = LengthExtra[lengthSlot];
            const int32_t distanceSlot = DistanceSlotOf(token.Distance);
            s.Second = DistOffset + distanceSlot;
            s.Extra2 = token.Distance - 1 - DistanceBase[distanceSlot];
            s.Extra2Bits = DistanceExtra[distanceSlot];
            break;
        }
    }
    return s;
}

// An uncoded symbol (length 0) costs two bits more than the longest code of its table, so the
// parser shuns it without ruling it out: a longest code of 12 gives 14.
uint32_t PriceOfLength(uint8_t length, uint8_t longest) {
    return length ? length : longest + 2u;
}

}  // namespace

void CountToken(const TLzToken& token, TLzFrequencies& frequencies) {
    const TTokenSymbols s = SymbolsOf(token);
    ++frequencies.Main[s.Main];
    if (s.Second >= RepeatOffset)
        ++frequencies.Repeat[s.Second - RepeatOffset];
    else if (s.Second >= 0)
        ++frequencies.Dist[s.Second - DistOffset];
}

uint32_t ExtraBitsOf(const TLzToken& token) {
    const TTokenSymbols s = SymbolsOf(token);
    return s.Extra1Bits + s.Extra2Bits;
}

uint32_t PriceOf(const TLzToken& token, const TLzPrices& prices) {
    const TTokenSymbols s = SymbolsOf(token);
    uint32_t price = prices.Main[s.Main] + s.Extra1Bits + s.Extra2Bits;
    if (s.Second >= RepeatOffset)
        price += prices.Repeat[s.Second - RepeatOffset];
    else if (s.Second >= 0)
        price += prices.Dist[s.Second - DistOffset];
    return price;
}

TLzLengths BuildLzLengths(TLzFrequencies frequencies) {
    // frequencies is taken by value, so raising the switch count leaves the caller's counts
    // untouched.
    frequencies.Main[Rar20::SymbolNewTable] = std::max(frequencies.Main[Rar20::SymbolNewTable], 1u);
    TLzLengths lengths{};
    const std::vector<uint8_t> main =
        BuildCodeLengths(frequencies.Main.data(), Rar20::MainSymbols, Rar20::MaxCodeLength);
    const std::vector<uint8_t> dist =
        BuildCodeLengths(frequencies.Dist.data(), Rar20::DistSymbols, Rar20::MaxCodeLength);
    const std::vector<uint8_t> repeat =
        BuildCodeLengths(frequencies.Repeat.data(), Rar20::RepeatSymbols, Rar20::MaxCodeLength);
    std::copy(main.begin(), main.end(), lengths.begin());
    std::copy(dist.begin(), dist.end(), lengths.begin() + DistOffset);
    std::copy(repeat.begin(), repeat.end(), lengths.begin() + RepeatOffset);
    return lengths;
}

TLzPrices PricesFromLengths(const TLzLengths& lengths) {
    TLzPrices prices;
    // Each table is priced from its own longest code.
    const uint8_t longestMain = *std::max_element(lengths.begin(), lengths.begin() + DistOffset);
    const uint8_t longestDist =
        *std::max_element(lengths.begin() + DistOffset, lengths.begin() + RepeatOffset);
    const uint8_t longestRepeat = *std::max_element(lengths.begin() + RepeatOffset, lengths.end());
    for (int32_t i = 0; i < Rar20::MainSymbols; ++i)
        prices.Main[i] = PriceOfLength(lengths[i], longestMain);
    for (int32_t i = 0; i < Rar20::DistSymbols; ++i)
        prices.Dist[i] = PriceOfLength(lengths[DistOffset + i], longestDist);
    for (int32_t i = 0; i < Rar20::RepeatSymbols; ++i)
        prices.Repeat[i] = PriceOfLength(lengths[RepeatOffset + i], longestRepeat);
    return prices;
}

TLzPrices InitialPrices() {
    TLzPrices prices;
    for (int32_t i = 0; i < Rar20::MainSymbols; ++i)
        prices.Main[i] = i < 256 ? 8 : 7;
    prices.Main[Rar20::SymbolRepeatLast] = 9;
    for (int32_t i = Rar20::SymbolFirstRecent; i < Rar20::SymbolFirstShort; ++i)
        prices.Main[i] = 5;
    for (int32_t i = 0; i < Rar20::DistSymbols; ++i)
        prices.Dist[i] = 5;
    for (int32_t i = 0; i < Rar20::RepeatSymbols; ++i)
        prices.Repeat[i] = 3 + i / 4;
    return prices;
}

// A counted symbol with length 0 has no code, so a single such symbol makes the tables unusable
// for those counts.
bool LengthsCover(const TLzLengths& lengths, const TLzFrequencies& frequencies) {
    for (int32_t i = 0; i < Rar20::MainSymbols; ++i) {
        if (frequencies.Main[i] && !lengths[i])
            return false;
    }
    for (int32_t i = 0; i < Rar20::DistSymbols; ++i) {
        if (frequencies.Dist[i] && !lengths[DistOffset + i])
            return false;
    }
    for (int32_t i = 0; i < Rar20::RepeatSymbols; ++i) {
        if (frequencies.Repeat[i] && !lengths[RepeatOffset + i])
            return false;
    }
    return true;
}

// Counts symbol bits only, each table against its own slice of the lengths; callers add the extra
// bits.
uint64_t CodedBits(const TLzFrequencies& frequencies, const TLzLengths& lengths) {
    return CodedBits(frequencies.Main.data(), lengths.data(), Rar20::MainSymbols) +
           CodedBits(frequencies.Dist.data(), lengths.data() + DistOffset, Rar20::DistSymbols) +
           CodedBits(frequencies.Repeat.data(), lengths.data() + RepeatOffset,
                     Rar20::RepeatSymbols);
}

// Codes are assigned per table, since each table is its own canonical code, then appended in table
// order so FCodes shares FLengths' indexing.
TLzCodeWriter::TLzCodeWriter(const TLzLengths& lengths) : FLengths(lengths) {
    const std::vector<uint16_t> main = AssignCanonicalCodes(lengths.data(), Rar20::MainSymbols);
    const std::vector<uint16_t> dist =
        AssignCanonicalCodes(lengths.data() + DistOffset, Rar20::DistSymbols);
    const std::vector<uint16_t> repeat =
        AssignCanonicalCodes(lengths.data() + RepeatOffset, Rar20::RepeatSymbols);
    FCodes = main;
    FCodes.insert(FCodes.end(), dist.begin(), dist.end());
    FCodes.insert(FCodes.end(), repeat.begin(), repeat.end());
}

void TLzCodeWriter::WriteMainSymbol(TBitWriter& out, int32_t symbol) const {
    assert(symbol >= 0 && symbol < Rar20::MainSymbols && FLengths[symbol] != 0);
    out.WriteBits(FCodes[symbol], FLengths[symbol]);
}

// s.Second is already a joint index, so it addresses FCodes and FLengths directly.
void TLzCodeWriter::WriteToken(TBitWriter& out, const TLzToken& token) const {
    const TTokenSymbols s = SymbolsOf(token);
    WriteMainSymbol(out, s.Main);
    out.WriteBits(s.Extra1, static_cast<int32_t>(s.Extra1Bits));
    if (s.Second >= 0) {
        assert(FLengths[s.Second] != 0);
        out.WriteBits(FCodes[s.Second], FLengths[s.Second]);
    }
    out.WriteBits(s.Extra2, static_cast<int32_t>(s.Extra2Bits));
}

}  // namespace Packer
