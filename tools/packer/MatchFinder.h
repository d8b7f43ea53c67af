#pragma once
// Finds earlier occurrences of the bytes at a position, within the 1 MB window: the nearest
// two-byte repeat (for the short-match symbols), the nearest three-byte repeat, and a hash chain
// over four-byte prefixes for everything longer. Reports, for each length it can reach, the
// nearest distance reaching it.

#include <cstdint>
#include <vector>

namespace Packer {

struct TMatch {
    uint32_t Length;
    uint32_t Distance;
};

class TMatchFinder {
public:
    // chainDepth: chain links followed per position; niceLength: a match this long ends the
    // search; expectedSize: the bytes that will pass, which sizes the chain table (a smaller
    // guess only shortens the reach).
    TMatchFinder(int32_t chainDepth, uint32_t niceLength, uint64_t expectedSize);

    // Matches at `pos` no longer than `maxLength`, lengths strictly rising, appended to `out`.
    // Positions before `pos` must have been passed to FindMatches or Skip, in order.
    void FindMatches(const uint8_t* history,
                     uint32_t historySize,
                     uint32_t pos,
                     uint32_t maxLength,
                     std::vector<TMatch>& out);
    // Enters `pos` without searching.
    void Skip(const uint8_t* history, uint32_t historySize, uint32_t pos);

private:
    void InsertUpTo(const uint8_t* history, uint32_t historySize, uint32_t pos);

    int32_t FChainDepth;
    uint32_t FNiceLength;
    uint32_t FInsertedUpTo = 0;  // every position below it is in the tables
    std::vector<int32_t> FHead2;
    std::vector<int32_t> FHead3;
    std::vector<int32_t> FHead4;
    std::vector<int32_t> FPrevious;  // chain links, indexed by position modulo its size
    uint32_t FChainMask;
    uint32_t FReach;  // farthest distance whose chain link is still intact
};

// Length of the common prefix of a and b, at most `limit`.
uint32_t CommonLength(const uint8_t* a, const uint8_t* b, uint32_t limit);

}  // namespace Packer
