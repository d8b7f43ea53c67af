#include "AudioDecoder.h"

#include <cassert>
#include <cstdlib>

namespace {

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

void TAudioDecoder::StepWeights(TChannelState& state) {
    int32_t* sums = state.ErrorSums;
    int32_t best = 0;  // the lowest index wins a tie, so "no step" wins every tie with it
    for (int32_t i = 1; i < ErrorSumCount; i++) {
        if (sums[i] < sums[best])
            best = i;
    }
    for (int32_t i = 0; i < ErrorSumCount; i++)
        sums[i] = 0;
    StepWeight(state, best);
}
