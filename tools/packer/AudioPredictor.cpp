/*
 * Mirrors the decoder's multimedia predictor so the encoder can emit, for each byte, the delta
 * symbol that makes the decoder reproduce it. Bytes rotate round-robin over the channels, and
 * CrossDelta carries the previous byte's delta into the next channel's prediction. Every 32
 * samples, a channel nudges one weight towards whichever error sum was smallest. The calls must
 * mirror the decoder exactly: the same byte order, and SetChannelCount at the same point in the
 * stream.
 */
#include "AudioPredictor.h"

#include <cassert>
#include <cstdlib>

#include "Rar20Format.h"

namespace Packer {

void TAudioState::SetChannelCount(int32_t count) {
    assert(count >= 1 && count <= Rar20::MaxChannels);
    ChannelCount = count;
    if (CurrentChannel >= count)
        CurrentChannel = 0;
}

uint8_t TAudioState::EncodeByte(uint8_t byte) {
    TChannelState& s = Channels[CurrentChannel];
    ++s.SampleCount;
    // Shifts the history. Deltas[1] becomes the change between the newest delta and the previous
    // one.
    s.Deltas[3] = s.Deltas[2];
    s.Deltas[2] = s.Deltas[1];
    s.Deltas[1] = s.PrevDelta - s.Deltas[0];
    s.Deltas[0] = s.PrevDelta;
    const int32_t prediction = 8 * s.PrevByte + s.Weights[0] * s.Deltas[0] +
                               s.Weights[1] * s.Deltas[1] + s.Weights[2] * s.Deltas[2] +
                               s.Weights[3] * s.Deltas[3] + s.Weights[4] * CrossDelta;
    // Only bits 3..10 are kept, where arithmetic and logical shifts agree.
    const uint32_t predicted = (static_cast<uint32_t>(prediction) >> 3) & 0xFF;
    // The decoder subtracts the delta from its prediction, so the delta is predicted minus byte,
    // modulo 256. A prediction of 100 for byte 90 gives delta 10.
    const uint8_t delta = static_cast<uint8_t>((predicted - byte) & 0xFF);

    // Error sum 0 is for leaving the weights unchanged. Odd sums mean lowering weight (k-1)/2
    // would help, and even sums mean raising it.
    const int32_t d = static_cast<int8_t>(delta) * 8;
    s.ErrorSums[0] += std::abs(d);
    for (int32_t k = 0; k < 4; ++k) {
        s.ErrorSums[1 + 2 * k] += std::abs(d - s.Deltas[k]);
        s.ErrorSums[2 + 2 * k] += std::abs(d + s.Deltas[k]);
    }
    s.ErrorSums[9] += std::abs(d - CrossDelta);
    s.ErrorSums[10] += std::abs(d + CrossDelta);

    s.PrevDelta = static_cast<int8_t>((byte - s.PrevByte) & 0xFF);
    CrossDelta = s.PrevDelta;
    s.PrevByte = byte;

    // Fires on every 32nd sample of this channel, after which all of its sums restart from zero.
    if ((s.SampleCount & 0x1F) == 0) {
        int32_t smallest = 0;
        for (int32_t k = 1; k < 11; ++k) {
            if (s.ErrorSums[k] < s.ErrorSums[smallest])
                smallest = k;
        }
        s.ErrorSums.fill(0);
        if (smallest > 0) {
            int32_t& weight = s.Weights[(smallest - 1) / 2];
            const bool lower = (smallest % 2) == 1;
            // Each weight stays within -17..16.
            if (lower && weight >= -16)
                --weight;
            else if (!lower && weight < 16)
                ++weight;
        }
    }
    CurrentChannel = (CurrentChannel + 1) % ChannelCount;
    return delta;
}

}  // namespace Packer
