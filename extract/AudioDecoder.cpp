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

inline uint16_t Magnitude16(int16_t value) {
    return static_cast<uint16_t>(value < 0 ? -value : value);
}

// The error sums with the period's bytes added: |error| for "no step", |error - term| and
// |error + term| for lowering and raising the term's weight. A period's additions fit 16 bits
// (32 times at most 1024 + 255), so they run in 16-bit lanes where the processor has them.
void AddPeriod(const TChannelState& state, int32_t (&sums)[ErrorSumCount]) {
    uint16_t none = 0;
    for (uint32_t j = 0; j < WeightStepPeriod; j++)
        none = static_cast<uint16_t>(none + Magnitude16(state.Errors[j]));
    sums[0] = state.ErrorSums[0] + none;
    for (int32_t t = 0; t < WeightCount; t++) {
        uint16_t lower = 0, raise = 0;
        for (uint32_t j = 0; j < WeightStepPeriod; j++) {
            lower = static_cast<uint16_t>(
                lower + Magnitude16(static_cast<int16_t>(state.Errors[j] - state.Terms[t][j])));
            raise = static_cast<uint16_t>(
                raise + Magnitude16(static_cast<int16_t>(state.Errors[j] + state.Terms[t][j])));
        }
        sums[1 + 2 * t] = state.ErrorSums[1 + 2 * t] + lower;
        sums[2 + 2 * t] = state.ErrorSums[2 + 2 * t] + raise;
    }
}

}  // namespace

void TAudioDecoder::ResetAudioState() {
    CrossDelta = 0;
    CurrentChannel = 0;
    for (TChannelState& state : ChannelStates)
        state = TChannelState{};
}

int32_t TAudioDecoder::ErrorSum(const TChannelState& state, int32_t index) {
    assert(index >= 0 && index < ErrorSumCount);
    // The period's places not reached yet, zeroed, add nothing.
    TChannelState sofar = state;
    for (uint32_t j = state.SampleCount & AudioDetail::WeightStepPeriodMask; j < WeightStepPeriod;
         j++) {
        sofar.Errors[j] = 0;
        for (int16_t(&terms)[WeightStepPeriod] : sofar.Terms)
            terms[j] = 0;
    }
    int32_t sums[ErrorSumCount];
    AddPeriod(sofar, sums);
    return sums[index];
}

void TAudioDecoder::StepWeights(TChannelState& state) {
    int32_t sums[ErrorSumCount];
    AddPeriod(state, sums);
    // The lowest index wins a tie, so "no step" wins every tie with it. The smallest sum so
    // far is kept beside its index, so that each comparison need not wait for the one before.
    int32_t best = 0;
    int32_t smallest = sums[0];
    for (int32_t i = 1; i < ErrorSumCount; i++) {
        if (sums[i] < smallest) {
            smallest = sums[i];
            best = i;
        }
    }
    for (int32_t i = 0; i < ErrorSumCount; i++)
        state.ErrorSums[i] = 0;
    StepWeight(state, best);
}
