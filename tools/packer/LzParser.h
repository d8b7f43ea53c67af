#pragma once
// Chooses the tokens of one block by price: a shortest-path search over the block's positions
// where every literal and every match the finder or the match history offers is an edge priced
// with the current code lengths. The match history travels along the cheapest path to each
// position, so recent-distance and repeat-last matches are priced as the decoder will see them.

#include <cstdint>
#include <vector>

#include "LzTokens.h"
#include "MatchFinder.h"

namespace Packer {

class TLzParser {
public:
    explicit TLzParser(uint32_t niceLength);

    // Starts the cache of a block [start, end), which CollectMatches fills range by range.
    void BeginBlock(uint32_t start, uint32_t end);
    // Runs the finder over [start, end), the next range of the block, once; every Parse of
    // the range reuses the result. Matches never run past `end`.
    void CollectMatches(TMatchFinder& finder,
                        const uint8_t* history,
                        uint32_t historySize,
                        uint32_t start,
                        uint32_t end);
    // The cheapest tokens for a collected range, starting from `state`, which ends as the
    // history after the last token.
    std::vector<TLzToken> Parse(const uint8_t* history,
                                uint32_t start,
                                uint32_t end,
                                TLzHistory& state,
                                const TLzPrices& prices);

private:
    struct TNode {
        uint32_t Cost;
        uint32_t From;  // index of the node this token starts at
        TLzToken Token;
        TLzHistory State;
    };

    uint32_t FNiceLength;
    uint32_t FStart = 0;
    uint32_t FEnd = 0;
    std::vector<uint32_t> FMatchBegin;  // per position of the block: first of its FMatches
    std::vector<TMatch> FMatches;
    std::vector<TNode> FNodes;
};

}  // namespace Packer
