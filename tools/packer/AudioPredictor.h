#pragma once
// The encoder's copy of the multimedia decoder's predictor. The decoder turns each delta symbol
// into a byte with an adaptive linear prediction per channel; the encoder runs the very same
// state forward and sends, for each byte, the delta that makes the decoder produce it.

#include <array>
#include <cstdint>

namespace Packer {

struct TChannelState {
    std::array<int32_t, 5> Weights{};
    std::array<int32_t, 4> Deltas{};
    int32_t PrevDelta = 0;
    std::array<int32_t, 11> ErrorSums{};
    int32_t SampleCount = 0;
    int32_t PrevByte = 0;
};

struct TAudioState {
    std::array<TChannelState, 4> Channels{};
    int32_t CrossDelta = 0;
    int32_t CurrentChannel = 0;
    int32_t ChannelCount = 1;

    // A table header in multimedia mode sets the channel count; the rotation goes on unless the
    // current channel no longer exists.
    void SetChannelCount(int32_t count);
    // The delta symbol for `byte` on the current channel; advances the state past it.
    uint8_t EncodeByte(uint8_t byte);
};

}  // namespace Packer
