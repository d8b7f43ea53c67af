#include "MatchFinder.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>

#include "Rar20Format.h"

namespace Packer {

namespace {

constexpr int32_t Hash3Bits = 15;
constexpr int32_t Hash4Bits = 17;
// The chain table is a ring: the link of position c is overwritten when c + size enters, so
// links are intact for distances up to its size. Twice the window covers every distance.
constexpr uint32_t MaxChainSize = 2 * Rar20::WindowSize;
constexpr uint32_t MinChainSize = 1u << 12;

uint32_t ChainSizeFor(uint64_t expectedSize) {
    uint32_t size = MinChainSize;
    while (size < MaxChainSize && size < expectedSize)
        size *= 2;
    return size;
}

uint32_t Read32(const uint8_t* p) {
    uint32_t value;
    std::memcpy(&value, p, 4);
    return value;
}

uint32_t Hash3(const uint8_t* p) {
    const uint32_t value = p[0] | (p[1] << 8) | (p[2] << 16);
    return (value * 2654435761u) >> (32 - Hash3Bits);
}

uint32_t Hash4(const uint8_t* p) {
    return (Read32(p) * 2654435761u) >> (32 - Hash4Bits);
}

uint32_t Hash2(const uint8_t* p) {
    return p[0] | (p[1] << 8);
}

}  // namespace

uint32_t CommonLength(const uint8_t* a, const uint8_t* b, uint32_t limit) {
    uint32_t length = 0;
    while (length + 8 <= limit) {
        uint64_t x, y;
        std::memcpy(&x, a + length, 8);
        std::memcpy(&y, b + length, 8);
        if (x != y) {
            // Bytes are compared in memory order; on a big-endian host count from the top.
            const uint64_t diff = x ^ y;
            if constexpr (std::endian::native == std::endian::little)
                return length + static_cast<uint32_t>(std::countr_zero(diff)) / 8;
            else
                return length + static_cast<uint32_t>(std::countl_zero(diff)) / 8;
        }
        length += 8;
    }
    while (length < limit && a[length] == b[length])
        ++length;
    return length;
}

TMatchFinder::TMatchFinder(int32_t chainDepth, uint32_t niceLength, uint64_t expectedSize)
    : FChainDepth(chainDepth),
      FNiceLength(niceLength),
      FHead2(1u << 16, -1),
      FHead3(1u << Hash3Bits, -1),
      FHead4(1u << Hash4Bits, -1),
      FPrevious(ChainSizeFor(expectedSize), -1),
      FChainMask(ChainSizeFor(expectedSize) - 1),
      FReach(std::min(Rar20::MaxDistance, ChainSizeFor(expectedSize))) {}

void TMatchFinder::InsertUpTo(const uint8_t* history, uint32_t historySize, uint32_t pos) {
    // A position enters once four bytes of it exist; the last three of a solid entry wait for
    // the next entry's bytes.
    while (FInsertedUpTo < pos && FInsertedUpTo + 4 <= historySize) {
        const uint8_t* p = history + FInsertedUpTo;
        const int32_t here = static_cast<int32_t>(FInsertedUpTo);
        FHead2[Hash2(p)] = here;
        FHead3[Hash3(p)] = here;
        int32_t& head4 = FHead4[Hash4(p)];
        FPrevious[FInsertedUpTo & FChainMask] = head4;
        head4 = here;
        ++FInsertedUpTo;
    }
}

void TMatchFinder::Skip(const uint8_t* history, uint32_t historySize, uint32_t pos) {
    InsertUpTo(history, historySize, pos + 1);
}

void TMatchFinder::FindMatches(const uint8_t* history,
                               uint32_t historySize,
                               uint32_t pos,
                               uint32_t maxLength,
                               std::vector<TMatch>& out) {
    InsertUpTo(history, historySize, pos);
    assert(pos + maxLength <= historySize);
    if (maxLength < 2 || pos + 4 > historySize || FInsertedUpTo < pos) {
        Skip(history, historySize, pos);
        return;
    }
    const uint8_t* here = history + pos;
    uint32_t best = 1;
    auto consider = [&](int32_t candidate) {
        if (candidate < 0)
            return;
        const uint32_t distance = pos - static_cast<uint32_t>(candidate);
        if (distance == 0 || distance > Rar20::MaxDistance)
            return;
        const uint32_t length = CommonLength(here, history + candidate, maxLength);
        if (length > best) {
            best = length;
            out.push_back({length, distance});
        }
    };
    // Two bytes pay only as a short match, which reaches 256 bytes back.
    const int32_t candidate2 = FHead2[Hash2(here)];
    if (candidate2 >= 0 && pos - static_cast<uint32_t>(candidate2) <= Rar20::MaxShortDistance)
        consider(candidate2);
    if (maxLength >= 3)
        consider(FHead3[Hash3(here)]);
    int32_t candidate = FHead4[Hash4(here)];
    for (int32_t depth = 0; depth < FChainDepth && best < maxLength && best < FNiceLength;
         ++depth) {
        if (candidate < 0 || pos - static_cast<uint32_t>(candidate) > FReach)
            break;
        // A quick look at the byte that would make the match longer skips most candidates.
        if (history[candidate + best] == here[best])
            consider(candidate);
        const int32_t next = FPrevious[static_cast<uint32_t>(candidate) & FChainMask];
        if (next >= candidate)
            break;
        candidate = next;
    }
    Skip(history, historySize, pos);
}

}  // namespace Packer
