#pragma once
// Copying a match inside the 1 MB ring window: in units of 16, 8 or 4 bytes wherever that
// gives exactly what the format's byte-by-byte copy with masked indexes gives.

#include <cstdint>
#include <cstring>

#include "Rar20Definitions.h"

namespace MatchCopyDetail {

template <typename TUnit>
void MoveUnit(uint8_t* to, const uint8_t* from) {
    TUnit unit;
    std::memcpy(&unit, from, sizeof unit);
    std::memcpy(to, &unit, sizeof unit);
}

using TUnit16 = uint64_t[2];

// Copies `count` bytes (at least 1) between ranges that do not overlap. Short counts move a
// unit at each end, read before either is written; the two may overlap each other.
inline void CopyApart(uint8_t* to, const uint8_t* from, uint32_t count) {
    if (count >= 16) {
        uint32_t i = 0;
        for (; i + 16 <= count; i += 16)
            MoveUnit<TUnit16>(to + i, from + i);
        if (i < count)
            MoveUnit<TUnit16>(to + count - 16, from + count - 16);
    } else if (count >= 8) {
        uint64_t head, tail;
        std::memcpy(&head, from, 8);
        std::memcpy(&tail, from + count - 8, 8);
        std::memcpy(to, &head, 8);
        std::memcpy(to + count - 8, &tail, 8);
    } else if (count >= 4) {
        uint32_t head, tail;
        std::memcpy(&head, from, 4);
        std::memcpy(&tail, from + count - 4, 4);
        std::memcpy(to, &head, 4);
        std::memcpy(to + count - 4, &tail, 4);
    } else {
        const uint8_t first = from[0], middle = from[count / 2], last = from[count - 1];
        to[0] = first;
        to[count / 2] = middle;
        to[count - 1] = last;
    }
}

// Copies `count` bytes from `gap` bytes back, gap < count, so the copy repeats its own output.
// With gap >= the unit, each unit reads only bytes written before it; the last unit, placed to
// end at the count, rewrites some bytes with the values they already hold.
template <typename TUnit>
void CopyRepeating(uint8_t* to, const uint8_t* from, uint32_t count) {
    constexpr uint32_t unit = sizeof(TUnit);
    uint32_t i = 0;
    for (; i + unit <= count; i += unit)
        MoveUnit<TUnit>(to + i, from + i);
    if (i < count)
        MoveUnit<TUnit>(to + count - unit, from + count - unit);
}

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr bool LittleEndian = true;
#else
constexpr bool LittleEndian = false;
#endif

// Copies `count` bytes, 2..16, from a source that ends at or before `to` without a branch on
// the count: 16 bytes of the source are merged with the 16 bytes at `to` and stored back, so
// the bytes beyond the count are stored with the values they hold. Needs 16 readable and
// writable bytes at both places.
inline void CopyShortApart(uint8_t* to, const uint8_t* from, uint32_t count) {
    uint64_t in0, in1, out0, out1;
    std::memcpy(&in0, from, 8);
    std::memcpy(&in1, from + 8, 8);
    std::memcpy(&out0, to, 8);
    std::memcpy(&out1, to + 8, 8);
    // Masks of the bytes to take from the source, in memory order (little-endian words).
    // The low `bytes` bytes of a word, 0..8 of them, by arithmetic alone.
    auto lowBytes = [](uint32_t bytes) {
        return (~0ull >> ((64 - 8 * bytes) & 63)) & (0ull - static_cast<uint64_t>(bytes != 0));
    };
    const uint32_t low = count < 8 ? count : 8;
    const uint64_t mask0 = lowBytes(low);
    const uint64_t mask1 = lowBytes(count - low);
    out0 = (in0 & mask0) | (out0 & ~mask0);
    out1 = (in1 & mask1) | (out1 & ~mask1);
    std::memcpy(to, &out0, 8);
    std::memcpy(to + 8, &out1, 8);
}

}  // namespace MatchCopyDetail

// Copies a match of `count` bytes at `distance` to window[pos], with the result of copying
// byte by byte with both indexes masked: a distance shorter than the count repeats the last
// bytes, a source ahead of pos (the window's previous round) is read before it is overwritten,
// and a distance of 0 or of the whole window leaves the bytes as they are. Nothing beyond the
// count is written, not even temporarily: the bytes ahead of pos are the oldest of the window,
// and a later match at a distance of nearly 1 MB reads them.
[[gnu::always_inline]] inline void CopyMatchBytes(uint8_t* window,
                                                uint32_t pos,
                                                uint32_t distance,
                                                uint32_t count) {
    using namespace MatchCopyDetail;
    if (count == 0)
        return;
    const uint32_t from = (pos - distance) & WindowMask;
    // The most frequent match: short, from behind, and neither end near the window's end.
    if (LittleEndian && count <= 16 && from < pos && pos - from >= count &&
        pos <= WindowSize - 16) {
        CopyShortApart(window + pos, window + from, count);
        return;
    }
    if (from + count > WindowSize || pos + count > WindowSize) [[unlikely]] {
        for (uint32_t i = 0; i < count; i++)
            window[(pos + i) & WindowMask] = window[(from + i) & WindowMask];
        return;
    }
    uint8_t* to = window + pos;
    const uint8_t* in = window + from;
    if (from < pos) {
        const uint32_t gap = pos - from;
        if (gap >= count) {
            CopyApart(to, in, count);
        } else if (gap >= 16) {
            CopyRepeating<TUnit16>(to, in, count);
        } else if (gap >= 8) {
            CopyRepeating<uint64_t>(to, in, count);
        } else if (gap == 1) {
            std::memset(to, in[0], count);
        } else {
            // The bytes repeat every `gap` bytes, and so every multiple of it: the first
            // multiple of at least 8 is copied byte by byte, the rest in units of 8 from as
            // far back.
            const uint32_t period = gap * ((8 + gap - 1) / gap);
            const uint32_t first = count >= period + 8 ? period : count;
            for (uint32_t i = 0; i < first; i++)
                to[i] = in[i];
            if (first < count)
                CopyRepeating<uint64_t>(to + period, to, count - period);
        }
    } else if (from > pos) {
        if (from - pos >= count)
            CopyApart(to, in, count);
        else
            std::memmove(to, in, count);  // reads every source byte before it is overwritten
    }
}
