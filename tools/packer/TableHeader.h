#pragma once
// A table header: the two mode bits (multimedia, lengths relative to the previous header), the
// channel count in multimedia mode, the 19 pre-code lengths, and the code lengths of all tables
// coded with the pre-code. Lengths go out either as they are or as additions modulo 16 to the
// previous header's lengths, runs of a repeated length (16) and of zeros (17, 18) shortening both.

#include <cstdint>
#include <vector>

#include "BitWriter.h"
#include "Rar20Format.h"

namespace Packer {

struct TPreCodeItem {
    uint8_t Symbol;  // 0..15 a length (or addition), 16 repeat, 17 and 18 zero runs
    uint8_t Extra;   // the run's extra-bit value
};

struct TTableHeaderPlan {
    bool Multimedia = false;
    int32_t ChannelCount = 1;
    bool Delta = false;  // lengths sent as additions to the previous header's
    uint8_t PreLengths[Rar20::PreSymbols] = {};
    std::vector<TPreCodeItem> Items;
    uint64_t Bits = 0;  // the whole header
};

// The cheapest header for `lengths` (size entries: 374 in LZ mode, 257 per channel otherwise).
// `previous` holds the lengths the reader keeps from the header before, or is null when
// relative lengths must not be used.
TTableHeaderPlan PlanTableHeader(bool multimedia,
                                 int32_t channelCount,
                                 const uint8_t* lengths,
                                 int32_t size,
                                 const uint8_t* previous);

void WriteTableHeader(TBitWriter& out, const TTableHeaderPlan& plan);

}  // namespace Packer
