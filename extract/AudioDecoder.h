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

struct TChannelState {
    int32_t Weights[WeightCount];  // stay within MinWeight..MaxWeight
    // [0] the channel's previous delta; [1] the latest second difference; [2], [3] the two
    // second differences before it.
    int32_t Deltas[4];
    int32_t PrevDelta;  // signed difference of the channel's last two bytes, -128..127
    int32_t ErrorSums[ErrorSumCount];  // accumulated errors of the eleven candidate steps
    uint32_t SampleCount;              // bytes produced on this channel; only its low bits matter
    int32_t PrevByte;                  // last byte produced on this channel, 0..255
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

    bool MultimediaMode = false;
    int32_t ChannelCount = 1;    // 1..MaxChannels
    int32_t CurrentChannel = 0;  // channel of the next byte, below ChannelCount
    int32_t CrossDelta = 0;      // PrevDelta of the byte produced last, whatever its channel
    TChannelState ChannelStates[MaxChannels] = {};

private:
    // Every 32nd byte of a channel: moves the weight whose error sum is the smallest, and
    // starts the sums afresh.
    static void StepWeights(TChannelState& state);
};

namespace AudioDetail {

constexpr uint32_t WeightStepPeriodMask = 0x1F;  // the weights move every 32nd byte of a channel

inline int32_t AsSignedByte(uint32_t value) {
    return static_cast<int8_t>(static_cast<uint8_t>(value));
}

inline int32_t Magnitude(int32_t value) {
    return value < 0 ? -value : value;
}

}  // namespace AudioDetail

uint8_t TAudioDecoder::PredictAudioByte(uint32_t delta) {
    using namespace AudioDetail;
    assert(CurrentChannel >= 0 && CurrentChannel < MaxChannels);
    TChannelState& state = ChannelStates[CurrentChannel];
    state.SampleCount++;

    state.Deltas[3] = state.Deltas[2];
    state.Deltas[2] = state.Deltas[1];
    state.Deltas[1] = state.PrevDelta - state.Deltas[0];
    state.Deltas[0] = state.PrevDelta;

    const int32_t* weights = state.Weights;
    const int32_t* deltas = state.Deltas;
    int32_t prediction = 8 * state.PrevByte + weights[0] * deltas[0] + weights[1] * deltas[1] +
                         weights[2] * deltas[2] + weights[3] * deltas[3] + weights[4] * CrossDelta;
    uint32_t predicted = static_cast<uint32_t>(prediction >> 3) & 0xFF;
    uint8_t byte = static_cast<uint8_t>(predicted - delta);

    // How far off each candidate weight step would have been, on the predictor's scale.
    int32_t error = AsSignedByte(delta) * 8;
    int32_t* sums = state.ErrorSums;
    sums[0] += Magnitude(error);
    for (int32_t i = 0; i < 4; i++) {
        sums[1 + 2 * i] += Magnitude(error - deltas[i]);
        sums[2 + 2 * i] += Magnitude(error + deltas[i]);
    }
    sums[9] += Magnitude(error - CrossDelta);
    sums[10] += Magnitude(error + CrossDelta);

    state.PrevDelta = AsSignedByte(byte - static_cast<uint32_t>(state.PrevByte));
    CrossDelta = state.PrevDelta;
    state.PrevByte = byte;

    if ((state.SampleCount & WeightStepPeriodMask) == 0)
        StepWeights(state);
    return byte;
}
