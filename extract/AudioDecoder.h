#pragma once
// The multimedia mode of RAR 2.0 data: each decoded symbol is a delta, and an adaptive linear
// predictor per channel estimates the next byte from the bytes before it. Up to four channels
// are interleaved byte by byte. The table header that switches the mode on and the loop that
// calls the predictor live in TLzDecoder, which owns one TAudioDecoder; this file holds the
// channel bookkeeping.

#include <cassert>
#include <cstdint>

#include "Rar20Definitions.h"

constexpr int32_t WeightCount = 5;
constexpr int32_t ErrorSumCount = 11;
constexpr uint32_t WeightStepPeriod = 32;  // the weights move every 32nd byte of a channel

struct TChannelState {
    int32_t Weights[WeightCount];  // stay within MinWeight..MaxWeight
    // [0] the channel's previous delta; [1] the latest second difference; [2], [3] the two
    // second differences before it.
    int32_t Deltas[4];
    int32_t PrevDelta;  // signed difference of the channel's last two bytes, -128..127
    // Accumulated errors of the eleven candidate steps, not counting the bytes of the current
    // period: those are added from Errors and Terms when the weights step (ErrorSum gives the
    // sums so far), where the additions of a whole period run side by side.
    int32_t ErrorSums[ErrorSumCount];
    uint32_t SampleCount;  // bytes produced on this channel; only its low bits matter
    int32_t PrevByte;      // last byte produced on this channel, 0..255
    // By place in the period: each byte's error on the predictor's scale, and the five terms
    // it was predicted from (Deltas[0..3] and the cross delta), each -1024..1024.
    int16_t Errors[WeightStepPeriod];
    int16_t Terms[WeightCount][WeightStepPeriod];
};

constexpr int32_t MinWeight = -17;
constexpr int32_t MaxWeight = 16;

// Mode state, set by each table header and kept across entries of a solid archive.
class TAudioDecoder {
public:
    // Clears every channel's predictor, CrossDelta and CurrentChannel: the start of a
    // non-solid entry. MultimediaMode and ChannelCount change only with a table header.
    void ResetAudioState();
    // Turns `delta` (a decoded symbol, 0..255) into the next byte of CurrentChannel and
    // updates that channel's predictor. The caller advances CurrentChannel. Inline: the
    // decoder calls it for every byte of multimedia data.
    [[gnu::always_inline]] inline uint8_t PredictAudioByte(uint32_t delta);
    // The same for a channel's state and the cross delta held elsewhere (the decoder's loop
    // keeps them in locals meanwhile), except for the weight step: when WeightsDue, the
    // caller must call StepWeights before the channel's next byte.
    [[gnu::always_inline]] static inline uint8_t PredictByte(TChannelState& state,
                                                             int32_t& crossDelta,
                                                             uint32_t delta);
    static bool WeightsDue(const TChannelState& state);
    // Moves the weight whose error sum is the smallest, and starts the sums afresh.
    static void StepWeights(TChannelState& state);
    // Error sum `index` of the channel as it stands: ErrorSums and the period's bytes so far.
    static int32_t ErrorSum(const TChannelState& state, int32_t index);

    bool MultimediaMode = false;
    int32_t ChannelCount = 1;    // 1..MaxChannels
    int32_t CurrentChannel = 0;  // channel of the next byte, below ChannelCount
    int32_t CrossDelta = 0;      // PrevDelta of the byte produced last, whatever its channel
    TChannelState ChannelStates[MaxChannels] = {};

};

namespace AudioDetail {

constexpr uint32_t WeightStepPeriodMask = WeightStepPeriod - 1;

inline int32_t AsSignedByte(uint32_t value) {
    return static_cast<int8_t>(static_cast<uint8_t>(value));
}

inline int32_t Magnitude(int32_t value) {
    return value < 0 ? -value : value;
}

}  // namespace AudioDetail

uint8_t TAudioDecoder::PredictAudioByte(uint32_t delta) {
    assert(CurrentChannel >= 0 && CurrentChannel < MaxChannels);
    TChannelState& state = ChannelStates[CurrentChannel];
    const uint8_t byte = PredictByte(state, CrossDelta, delta);
    if (WeightsDue(state))
        StepWeights(state);
    return byte;
}

inline bool TAudioDecoder::WeightsDue(const TChannelState& state) {
    return (state.SampleCount & AudioDetail::WeightStepPeriodMask) == 0;
}

uint8_t TAudioDecoder::PredictByte(TChannelState& state, int32_t& crossDelta, uint32_t delta) {
    using namespace AudioDetail;
    const uint32_t slot = state.SampleCount & WeightStepPeriodMask;
    state.SampleCount++;

    const int32_t cross = crossDelta;
    const int32_t prevByte = state.PrevByte;
    const int32_t d0 = state.PrevDelta;
    const int32_t d1 = d0 - state.Deltas[0];
    const int32_t d2 = state.Deltas[1];
    const int32_t d3 = state.Deltas[2];
    state.Deltas[0] = d0;
    state.Deltas[1] = d1;
    state.Deltas[2] = d2;
    state.Deltas[3] = d3;

    const int32_t* weights = state.Weights;
    const int32_t prediction = 8 * prevByte + weights[0] * d0 + weights[1] * d1 +
                               weights[2] * d2 + weights[3] * d3 + weights[4] * cross;
    const uint32_t predicted = static_cast<uint32_t>(prediction >> 3) & 0xFF;
    const uint8_t byte = static_cast<uint8_t>(predicted - delta);

    // How far off each candidate weight step would have been is summed up at the step.
    state.Errors[slot] = static_cast<int16_t>(AsSignedByte(delta) * 8);
    state.Terms[0][slot] = static_cast<int16_t>(d0);
    state.Terms[1][slot] = static_cast<int16_t>(d1);
    state.Terms[2][slot] = static_cast<int16_t>(d2);
    state.Terms[3][slot] = static_cast<int16_t>(d3);
    state.Terms[4][slot] = static_cast<int16_t>(cross);

    const int32_t newDelta = AsSignedByte(byte - static_cast<uint32_t>(prevByte));
    state.PrevDelta = newDelta;
    crossDelta = newDelta;
    state.PrevByte = byte;
    return byte;
}
