/*
 * Plans and writes a table header. For each form, plain or relative to the previous lengths, a
 * backward dynamic program picks the cheapest item sequence under assumed pre-code prices, a
 * Huffman code is built from the items' counts, and the prices are refined from that code.
 * PlanTableHeader keeps the cheaper form and adds the mode bits, and WriteTableHeader must then
 * emit exactly plan.Bits.
 */
#include "TableHeader.h"

#include <cassert>
#include <limits>

#include "HuffmanCode.h"

namespace Packer {

namespace {

constexpr uint8_t PreRepeat = 16;      // 3..6 copies of the length before
constexpr uint8_t PreShortZeros = 17;  // 3..10 zeros
constexpr uint8_t PreLongZeros = 18;   // 11..138 zeros
constexpr int32_t PreExtraBits[3] = {2, 3, 7};
constexpr int32_t PreRunBase[3] = {3, 3, 11};
constexpr int32_t PreRunMax[3] = {6, 10, 138};

int32_t ExtraBitsOf(uint8_t symbol) {
    return symbol >= PreRepeat ? PreExtraBits[symbol - PreRepeat] : 0;
}

// Shortest item sequence for the lengths under the given pre-code prices (bits per symbol),
// found backwards from the end so that each position knows the best rest.
std::vector<TPreCodeItem> CheapestItems(const uint8_t* lengths,
                                        const uint8_t* previous,
                                        int32_t size,
                                        const uint32_t* prices) {
    // sameRun[i] counts position i itself, so a run of four equal lengths gives 4, 3, 2, 1 from
    // its start.
    std::vector<uint32_t> sameRun(size + 1, 0);  // lengths equal to lengths[i] from i on
    std::vector<uint32_t> zeroRun(size + 1, 0);
    for (int32_t i = size - 1; i >= 0; --i) {
        sameRun[i] = 1 + (i + 1 < size && lengths[i + 1] == lengths[i] ? sameRun[i + 1] : 0);
        zeroRun[i] = lengths[i] == 0 ? 1 + zeroRun[i + 1] : 0;
    }
    std::vector<uint64_t> cost(size + 1, 0);
    std::vector<TPreCodeItem> choice(size);
    std::vector<uint8_t> step(size, 1);
    // cost[i] is the fewest bits for positions i..size-1, so filling it from the end lets each
    // choice add the known best rest, cost[size] being 0.
    for (int32_t i = size - 1; i >= 0; --i) {
        const uint8_t base = previous ? previous[i] : 0;
        // The addition the reader applies modulo 16: target 3 over previous 5 gives (3-5)&15 = 14,
        // and 5+14 = 19, which is 3 modulo 16.
        const uint8_t added = static_cast<uint8_t>((lengths[i] - base) & 15);
        cost[i] = prices[added] + cost[i + 1];
        choice[i] = {added, 0};
        auto tryRun = [&](uint8_t symbol, uint32_t available) {
            const int32_t kind = symbol - PreRepeat;
            const uint32_t longest = std::min<uint32_t>(available, PreRunMax[kind]);
            for (uint32_t n = PreRunBase[kind]; n <= longest; ++n) {
                // A run of n costs its symbol, its extra bits and the best rest after n positions;
                // Extra carries n less the base, so 12 zeros as symbol 18 send 1 in 7 bits.
                const uint64_t c = prices[symbol] + PreExtraBits[kind] + cost[i + n];
                if (c < cost[i]) {
                    cost[i] = c;
                    choice[i] = {symbol, static_cast<uint8_t>(n - PreRunBase[kind])};
                    step[i] = static_cast<uint8_t>(n);
                }
            }
        };
        // A repeat needs a length before it; at the first position its meaning is not fixed.
        if (i > 0 && lengths[i] == lengths[i - 1])
            tryRun(PreRepeat, sameRun[i]);
        // Zero runs are offered wherever the target lengths are zero, in either form.
        tryRun(PreShortZeros, zeroRun[i]);
        tryRun(PreLongZeros, zeroRun[i]);
    }
    std::vector<TPreCodeItem> items;
    // Follows the chosen steps from the start to read out one cheapest path.
    for (int32_t i = 0; i < size; i += step[i])
        items.push_back(choice[i]);
    return items;
}

// Pre-code lengths for a sequence of items, and the header bits they give.
uint64_t FitPreCode(const std::vector<TPreCodeItem>& items, uint8_t* preLengths) {
    uint32_t frequencies[Rar20::PreSymbols] = {};
    uint64_t extraBits = 0;
    for (const TPreCodeItem& item : items) {
        ++frequencies[item.Symbol];
        extraBits += ExtraBitsOf(item.Symbol);
    }
    const std::vector<uint8_t> lengths =
        BuildCodeLengths(frequencies, Rar20::PreSymbols, Rar20::MaxCodeLength);
    std::copy(lengths.begin(), lengths.end(), preLengths);
    // Header bits: four per pre-code length, the runs' extra bits, and the coded items.
    return Rar20::PreSymbols * 4 + extraBits +
           CodedBits(frequencies, preLengths, Rar20::PreSymbols);
}

// The best header of one form (relative or not): items and pre-code refined together, since
// each depends on the other; a few rounds settle it.
TTableHeaderPlan PlanOneForm(const uint8_t* lengths, int32_t size, const uint8_t* previous) {
    uint32_t prices[Rar20::PreSymbols];
    for (int32_t symbol = 0; symbol < Rar20::PreSymbols; ++symbol)
        prices[symbol] = symbol < 16 ? 4 : 5;
    TTableHeaderPlan best;
    best.Bits = std::numeric_limits<uint64_t>::max();
    for (int round = 0; round < 4; ++round) {
        TTableHeaderPlan plan;
        plan.Delta = previous != nullptr;
        plan.Items = CheapestItems(lengths, previous, size, prices);
        plan.Bits = FitPreCode(plan.Items, plan.PreLengths);
        // Stops once a round fails to shrink the header; the first round always passes because
        // best starts at the maximum.
        if (plan.Bits >= best.Bits)
            break;
        for (int32_t symbol = 0; symbol < Rar20::PreSymbols; ++symbol)
            prices[symbol] = plan.PreLengths[symbol] ? plan.PreLengths[symbol] : 16;
        best = std::move(plan);
    }
    return best;
}

}  // namespace

TTableHeaderPlan PlanTableHeader(bool multimedia,
                                 int32_t channelCount,
                                 const uint8_t* lengths,
                                 int32_t size,
                                 const uint8_t* previous) {
    assert(multimedia ? channelCount >= 1 && channelCount <= Rar20::MaxChannels &&
                            size == channelCount * Rar20::AudioSymbols
                      : size == Rar20::LzTableSize);
    // The plain form is always planned; the relative one wins only when strictly smaller.
    TTableHeaderPlan plan = PlanOneForm(lengths, size, nullptr);
    if (previous) {
        TTableHeaderPlan relative = PlanOneForm(lengths, size, previous);
        if (relative.Bits < plan.Bits)
            plan = std::move(relative);
    }
    plan.Multimedia = multimedia;
    plan.ChannelCount = multimedia ? channelCount : 1;
    // Two mode bits, plus two channel-count bits in multimedia mode.
    plan.Bits += multimedia ? 4 : 2;
    return plan;
}

void WriteTableHeader(TBitWriter& out, const TTableHeaderPlan& plan) {
    const uint64_t start = out.BitCount();
    out.WriteBits(plan.Multimedia ? 1 : 0, 1);
    out.WriteBits(plan.Delta ? 1 : 0, 1);
    if (plan.Multimedia)
        out.WriteBits(static_cast<uint32_t>(plan.ChannelCount - 1), 2);
    for (uint8_t length : plan.PreLengths)
        out.WriteBits(length, 4);
    // The codes are derived from the written lengths alone.
    const std::vector<uint16_t> codes = AssignCanonicalCodes(plan.PreLengths, Rar20::PreSymbols);
    for (const TPreCodeItem& item : plan.Items) {
        assert(plan.PreLengths[item.Symbol] != 0);
        out.WriteBits(codes[item.Symbol], plan.PreLengths[item.Symbol]);
        if (item.Symbol >= PreRepeat)
            out.WriteBits(item.Extra, ExtraBitsOf(item.Symbol));
    }
    assert(out.BitCount() - start == plan.Bits);
    (void)start;
}

}  // namespace Packer
