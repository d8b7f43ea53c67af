#include "AudioDecoder.h"

#include <cassert>
#include <cstdlib>

namespace {

constexpr uint32_t WeightStepPeriodMask = 0x1F;  // the weights move every 32nd byte of a channel

int32_t AsSignedByte(uint32_t value) {
    return static_cast<int8_t>(static_cast<uint8_t>(value));
}

// Moves the weight that error sum `best` stands for one step, within MinWeight..MaxWeight.
// Index 0 is "no step"; odd indexes lower a weight, even ones raise it.
void StepWeight(TChannelState& state, int32_t best) {
    if (best == 0)
        return;
    int32_t& weight = state.Weights[(best - 1) / 2];
    if (best % 2 == 1) {
        if (weight > MinWeight)
            weight--;
    } else if (weight < MaxWeight) {
        weight++;
    }
}

}  // namespace

void TAudioDecoder::ResetAudioState() {
    CrossDelta = 0;
    CurrentChannel = 0;
    for (TChannelState& state : ChannelStates)
        state = TChannelState{};
}

uint8_t TAudioDecoder::PredictAudioByte(uint32_t delta) {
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
    sums[0] += std::abs(error);
    for (int32_t i = 0; i < 4; i++) {
        sums[1 + 2 * i] += std::abs(error - deltas[i]);
        sums[2 + 2 * i] += std::abs(error + deltas[i]);
    }
    sums[9] += std::abs(error - CrossDelta);
    sums[10] += std::abs(error + CrossDelta);

    state.PrevDelta = AsSignedByte(byte - static_cast<uint32_t>(state.PrevByte));
    CrossDelta = state.PrevDelta;
    state.PrevByte = byte;

    if ((state.SampleCount & WeightStepPeriodMask) == 0) {
        int32_t best = 0;  // the lowest index wins a tie, so "no step" wins every tie with it
        for (int32_t i = 1; i < ErrorSumCount; i++) {
            if (sums[i] < sums[best])
                best = i;
        }
        for (int32_t i = 0; i < ErrorSumCount; i++)
            sums[i] = 0;
        StepWeight(state, best);
    }
    return byte;
}
