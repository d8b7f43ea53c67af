/*
 * Chooses the tokens of a block by shortest path over positions, with every literal and match
 * priced by the current code lengths. CollectMatches runs the match finder once per range, storing
 * each position's matches in FMatches and indexing them through FMatchBegin. Parse can then run
 * repeatedly over the collected ranges, with any prices, without searching again. Parse works in
 * windows of up to SearchSpan start positions: each node holds its best cost, back-link, token and
 * the match history after that token. The window's path is then fixed and its final state carries
 * into the next window. The required call order is BeginBlock, then CollectMatches for consecutive
 * ranges, then Parse on ranges already collected.
 */
#include "LzParser.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <limits>

namespace Packer {

namespace {

// Positions searched before the path found so far is fixed. Longer finds a few more bytes on
// text at the price of memory; matches ending past it still count.
constexpr uint32_t SearchSpan = 4096;
// Marks nodes not yet reached, and the unusable short distance 0.
constexpr uint32_t NoCost = std::numeric_limits<uint32_t>::max();

// Per-parse price tables, so that each edge costs a few loads.
struct TEdgePrices {
    uint32_t Literal[256];
    uint32_t LongLength[256];    // by length value (length less its minimum)
    uint32_t RecentLength[256];  // by length value
    uint32_t Short[Rar20::MaxShortDistance + 1];
    uint32_t RepeatLast;
    uint32_t RecentSymbol[4];
};

// Built once per Parse. Each length price is the price of its slot's symbol plus that slot's extra
// bits.
TEdgePrices MakeEdgePrices(const TLzPrices& prices) {
    using namespace Rar20;
    TEdgePrices edge;
    for (uint32_t b = 0; b < 256; ++b)
        edge.Literal[b] = prices.Main[b];
    for (uint32_t value = 0; value < 256; ++value) {
        const int32_t slot = LengthSlotOf(value);
        edge.LongLength[value] = prices.Main[SymbolFirstLong + slot] + LengthExtra[slot];
        edge.RecentLength[value] = prices.Repeat[slot] + LengthExtra[slot];
    }
    edge.Short[0] = NoCost;
    for (uint32_t distance = 1; distance <= MaxShortDistance; ++distance) {
        const int32_t slot = ShortSlotOf(distance);
        edge.Short[distance] = prices.Main[SymbolFirstShort + slot] + ShortDistExtra[slot];
    }
    edge.RepeatLast = prices.Main[SymbolRepeatLast];
    for (int32_t k = 0; k < 4; ++k)
        edge.RecentSymbol[k] = prices.Main[SymbolFirstRecent + k];
    return edge;
}

// The part of a match a long-match symbol can carry at its distance.
uint32_t UsableLength(const TMatch& match) {
    return std::min(match.Length, Rar20::MaxLongLength(match.Distance));
}

// Price of a long match's distance: the slot's code plus the slot's extra bits.
uint32_t DistancePrice(const TLzPrices& prices, uint32_t distance) {
    const int32_t slot = Rar20::DistanceSlotOf(distance);
    return prices.Dist[slot] + Rar20::DistanceExtra[slot];
}

}  // namespace

// A window expands up to SearchSpan nodes, and a match from the last of them can reach
// MaxMatchLength further.
TLzParser::TLzParser(uint32_t niceLength) : FNiceLength(niceLength) {
    assert(niceLength >= 8);  // a nice match must always be expressible as a long match
    FNodes.resize(SearchSpan + Rar20::MaxMatchLength + 1);
}

void TLzParser::CollectMatches(TMatchFinder& finder,
                               const uint8_t* history,
                               uint32_t historySize,
                               uint32_t start,
                               uint32_t end) {
    // Ranges must lie inside the block given to BeginBlock.
    assert(FStart <= start && start <= end && end <= FEnd && end <= historySize);
    uint32_t pos = start;
    while (pos < end) {
        // A position's matches run from FMatchBegin[x] to FMatchBegin[x + 1], so the table has one
        // more entry than the block has positions, closed by the entry written after the loop.
        FMatchBegin[pos - FStart] = static_cast<uint32_t>(FMatches.size());
        // Capping the length at `end - pos` keeps matches from crossing the range end.
        const uint32_t maxLength = std::min(Rar20::MaxMatchLength, end - pos);
        finder.FindMatches(history, historySize, pos, maxLength, FMatches);
        uint32_t longest = 0;
        // The last match appended is taken as the longest.
        if (FMatches.size() > FMatchBegin[pos - FStart])
            longest = UsableLength(FMatches.back());
        ++pos;
        // Inside a match this long the search would find nothing better: the parse takes it
        // whole (see Parse), so the finder only enters those positions.
        if (longest >= FNiceLength) {
            // Skipped positions get empty match lists; Skip still feeds them to the finder so its
            // later searches see them. With nice length 32 and a match of 40 at position 100,
            // positions 101..139 are skipped and the search resumes at 140.
            for (const uint32_t skipEnd = pos - 1 + longest; pos < skipEnd; ++pos) {
                FMatchBegin[pos - FStart] = static_cast<uint32_t>(FMatches.size());
                finder.Skip(history, historySize, pos);
            }
        }
    }
    FMatchBegin[end - FStart] = static_cast<uint32_t>(FMatches.size());
}

void TLzParser::BeginBlock(uint32_t start, uint32_t end) {
    assert(start <= end);
    FStart = start;
    FEnd = end;
    // Every entry is overwritten as CollectMatches fills the block's ranges.
    FMatchBegin.assign(end - start + 1, 0);
    FMatches.clear();
}

std::vector<TLzToken> TLzParser::Parse(const uint8_t* history,
                                       uint32_t start,
                                       uint32_t end,
                                       TLzHistory& state,
                                       const TLzPrices& prices) {
    assert(FStart <= start && start <= end && end <= FEnd);
    const TEdgePrices edge = MakeEdgePrices(prices);
    std::vector<TLzToken> tokens;
    uint32_t pos = start;
    while (pos < end) {
        // The nodes that edges from this window can reach.
        const uint32_t reach = std::min<uint32_t>(end - pos, SearchSpan + Rar20::MaxMatchLength);
        for (uint32_t j = 1; j <= reach; ++j)
            FNodes[j].Cost = NoCost;
        FNodes[0].Cost = 0;
        FNodes[0].State = state;
        // Only nodes before `last` are expanded. Taking a nice match moves `last` to that match's
        // end.
        uint32_t last = std::min(end - pos, SearchSpan);

        // A strict less-than keeps the first edge found on ties. The new node's history is its
        // predecessor's advanced by the token, so later edges see exactly what the decoder will
        // see.
        auto relax = [&](uint32_t from, uint32_t to, uint32_t cost, const TLzToken& token) {
            TNode& node = FNodes[to];
            if (cost < node.Cost) {
                node.Cost = cost;
                node.From = from;
                node.Token = token;
                node.State = FNodes[from].State;
                node.State.Apply(token);
            }
        };

        for (uint32_t i = 0; i < last; ++i) {
            const TNode& node = FNodes[i];
            // Every node before `last` is reached, because each expanded node has a literal edge
            // to the next one.
            assert(node.Cost != NoCost);
            const uint32_t p = pos + i;
            const uint8_t* here = history + p;
            const uint32_t maxLength = std::min(Rar20::MaxMatchLength, end - p);
            const TMatch* matches = FMatches.data() + FMatchBegin[p - FStart];
            const TMatch* matchesEnd = FMatches.data() + FMatchBegin[p - FStart + 1];

            // A match of nice length is taken as it is, in its cheapest form: the path ends
            // there for this round. In long runs it is the same match again and again, which
            // the repeat-last symbol sends in a bit or two.
            if (matches != matchesEnd && UsableLength(*(matchesEnd - 1)) >= FNiceLength) {
                // The nice match is priced in every form that can express it, and the window then
                // ends at its end.
                const uint32_t distance = (matchesEnd - 1)->Distance;
                const uint32_t length = UsableLength(*(matchesEnd - 1));
                const uint16_t length16 = static_cast<uint16_t>(length);
                const TLzToken asLong{TTokenKind::Long, 0, length16, distance};
                relax(i, i + length, node.Cost + PriceOf(asLong, prices), asLong);
                const TLzHistory& h = node.State;
                // Repeat-last needs both the same distance and the same length as the last match.
                if (h.Recent[0] == distance && h.LastLength == length) {
                    relax(i, i + length, node.Cost + edge.RepeatLast,
                          {TTokenKind::RepeatLast, 0, length16, distance});
                }
                for (uint8_t k = 0; k < 4; ++k) {
                    if (h.Recent[k] == distance && length >= Rar20::MinRecentLength(distance) &&
                        length <= Rar20::MaxRecentLength(distance)) {
                        const TLzToken asRecent{TTokenKind::Recent, k, length16, distance};
                        relax(i, i + length, node.Cost + PriceOf(asRecent, prices), asRecent);
                    }
                }
                last = i + length;
                break;
            }

            // The literal edge always exists, which keeps the next node reachable.
            relax(i, i + 1, node.Cost + edge.Literal[*here], {TTokenKind::Literal, *here, 1, 0});

            const TLzHistory& h = node.State;
            // Repeat-last is offered only when the last distance lies within the data and the
            // bytes really repeat for the whole last length.
            if (h.LastLength != 0 && h.LastLength <= maxLength && h.Recent[0] <= p &&
                h.Recent[0] != 0 &&
                CommonLength(here, here - h.Recent[0], h.LastLength) == h.LastLength) {
                relax(
                    i, i + h.LastLength, node.Cost + edge.RepeatLast,
                    {TTokenKind::RepeatLast, 0, static_cast<uint16_t>(h.LastLength), h.Recent[0]});
            }

            bool tookNice = false;
            for (uint8_t k = 0; k < 4 && !tookNice; ++k) {
                const uint32_t distance = h.Recent[k];
                if (distance == 0 || distance > p)
                    continue;
                // An earlier slot already holding this distance has a cheaper symbol.
                if (std::find(h.Recent.begin(), h.Recent.begin() + k, distance) !=
                    h.Recent.begin() + k)
                    continue;  // the same distance has a cheaper symbol
                const uint32_t minLength = Rar20::MinRecentLength(distance);
                const uint32_t length = CommonLength(
                    here, here - distance, std::min(maxLength, Rar20::MaxRecentLength(distance)));
                if (length < minLength)
                    continue;
                const uint32_t base = node.Cost + edge.RecentSymbol[k];
                // A nice recent match also fixes the path and ends the window, like the nice long
                // match above.
                if (length >= FNiceLength) {
                    relax(i, i + length, base + edge.RecentLength[length - minLength],
                          {TTokenKind::Recent, k, static_cast<uint16_t>(length), distance});
                    last = i + length;
                    tookNice = true;
                    break;
                }
                // Every length from the minimum up to the common length is an edge, since a
                // shorter one may lead to a cheaper continuation.
                for (uint32_t l = minLength; l <= length; ++l) {
                    relax(i, i + l, base + edge.RecentLength[l - minLength],
                          {TTokenKind::Recent, k, static_cast<uint16_t>(l), distance});
                }
            }
            if (tookNice)
                break;

            // Matches are taken as nearest first with growing lengths, so each one only adds the
            // lengths beyond those a nearer match already offers. The short form is tried only
            // until some match has covered length 2.
            uint32_t covered = 1;  // lengths up to this have a nearer distance already
            for (const TMatch* m = matches; m != matchesEnd; ++m) {
                const uint32_t distance = m->Distance;
                if (covered < 2 && distance <= Rar20::MaxShortDistance) {
                    relax(i, i + 2, node.Cost + edge.Short[distance],
                          {TTokenKind::Short, 0, 2, distance});
                }
                const uint32_t minLength = std::max(covered + 1, Rar20::MinLongLength(distance));
                const uint32_t maxLong = std::min(m->Length, Rar20::MaxLongLength(distance));
                if (minLength <= maxLong) {
                    const uint32_t base = node.Cost + DistancePrice(prices, distance);
                    // The LongLength table is indexed by length minus the distance's minimum.
                    const uint32_t lengthOffset = Rar20::MinLongLength(distance);
                    for (uint32_t l = minLength; l <= maxLong; ++l) {
                        relax(i, i + l, base + edge.LongLength[l - lengthOffset],
                              {TTokenKind::Long, 0, static_cast<uint16_t>(l), distance});
                    }
                }
                covered = std::max(covered, m->Length);
            }
        }

        const size_t firstNew = tokens.size();
        // Walks the back-links from `last` to node 0, collecting tokens in reverse, then reverses
        // only this window's tokens into order.
        for (uint32_t j = last; j != 0; j = FNodes[j].From)
            tokens.push_back(FNodes[j].Token);
        std::reverse(tokens.begin() + static_cast<std::ptrdiff_t>(firstNew), tokens.end());
        // The next window starts from the history at the end of the fixed path.
        state = FNodes[last].State;
        pos += last;
    }
    return tokens;
}

}  // namespace Packer
