#pragma once
// The multimedia mode of RAR 2.0 data: each decoded symbol is a delta, and an adaptive linear
// predictor per channel estimates the next byte from the bytes before it. Up to four channels
// are interleaved byte by byte. The table header that switches the mode on and the loop that
// calls the predictor live in TLzDecoder, which owns one TAudioDecoder; this file holds the
// channel bookkeeping.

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
    // updates that channel's predictor. The caller advances CurrentChannel.
    uint8_t PredictAudioByte(uint32_t delta);

    bool MultimediaMode = false;
    int32_t ChannelCount = 1;    // 1..MaxChannels
    int32_t CurrentChannel = 0;  // channel of the next byte, below ChannelCount
    int32_t CrossDelta = 0;      // PrevDelta of the byte produced last, whatever its channel
    TChannelState ChannelStates[MaxChannels] = {};
};
