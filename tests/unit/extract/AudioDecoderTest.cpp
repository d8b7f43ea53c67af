// Multimedia mode: the predictor and its weight steps, the interleaving of 1..4 channels,
// switching to and from LZ mode inside an entry, and the channel states of solid entries.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "AudioDecoder.h"
#include "support/DecoderHarness.h"
#include "support/DecoderProgram.h"
#include "support/RandomCodes.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct PredictCase {
    const char* what;
    TChannelState before;
    int32_t crossBefore;
    uint32_t delta;
    uint8_t byte;
    TChannelState after;
    int32_t crossAfter;
};

TChannelState State(std::vector<int32_t> weights,
                    std::vector<int32_t> deltas,
                    int32_t prevDelta,
                    std::vector<int32_t> sums,
                    uint32_t samples,
                    int32_t prevByte) {
    TChannelState state{};
    std::copy(weights.begin(), weights.end(), state.Weights);
    std::copy(deltas.begin(), deltas.end(), state.Deltas);
    state.PrevDelta = prevDelta;
    std::copy(sums.begin(), sums.end(), state.ErrorSums);
    state.SampleCount = samples;
    state.PrevByte = prevByte;
    return state;
}

void ExpectState(const TChannelState& actual, const TChannelState& expected) {
    for (int32_t i = 0; i < WeightCount; i++)
        EXPECT_EQ(actual.Weights[i], expected.Weights[i]) << "weight " << i;
    for (int32_t i = 0; i < 4; i++)
        EXPECT_EQ(actual.Deltas[i], expected.Deltas[i]) << "delta " << i;
    EXPECT_EQ(actual.PrevDelta, expected.PrevDelta);
    for (int32_t i = 0; i < ErrorSumCount; i++)
        EXPECT_EQ(TAudioDecoder::ErrorSum(actual, i), expected.ErrorSums[i]) << "error sum " << i;
    EXPECT_EQ(actual.SampleCount, expected.SampleCount);
    EXPECT_EQ(actual.PrevByte, expected.PrevByte);
}

TEST(PredictAudioByteTest, PredictsUpdatesTheHistoryAndStepsTheWeights) {
    const std::vector<int32_t> noSums(ErrorSumCount, 0);
    const std::vector<int32_t> w = {1, -2, 3, 0, 2};
    // P = 8 * 100 + 1 * 4 + -2 * -1 + 3 * -3 + 0 * 2 + 2 * -6 = 785; 785 >> 3 = 98;
    // 98 - 0xFE = 100. D = -16: sums |D|, |D -+ 4|, |D -+ -1|, |D -+ -3|, |D -+ 2|, |D -+ -6|.
    const std::vector<int32_t> sums = {16, 20, 12, 15, 17, 13, 19, 18, 14, 10, 22};
    const PredictCase cases[] = {
        {"a fresh channel predicts 0", State({}, {}, 0, noSums, 0, 0), 0, 0x10, 0xF0,
         State({}, {}, -16, std::vector<int32_t>(ErrorSumCount, 128), 1, 0xF0), -16},
        {"all five terms", State(w, {5, -3, 2, 7}, 4, noSums, 0, 100), -6, 0xFE, 100,
         State(w, {4, -1, -3, 2}, 0, sums, 1, 100), 0},
        {"the 32nd byte steps the weight of the smallest sum (9: cross delta, down)",
         State(w, {5, -3, 2, 7}, 4, noSums, 31, 100), -6, 0xFE, 100,
         State({1, -2, 3, 0, 1}, {4, -1, -3, 2}, 0, noSums, 32, 100), 0},
        // P = -17 * 100 = -1700, whose bits 3..10 are 43.
        {"a negative prediction", State({-17}, {}, 100, noSums, 0, 0), 0, 0, 43,
         State({-17}, {100, 100}, 43, {0, 100, 100, 100, 100, 0, 0, 0, 0, 0, 0}, 1, 43), 43},
    };
    for (const PredictCase& c : cases) {
        SCOPED_TRACE(c.what);
        TAudioDecoder audio;
        audio.ResetAudioState();
        audio.ChannelStates[0] = c.before;
        audio.CrossDelta = c.crossBefore;
        EXPECT_EQ(audio.PredictAudioByte(c.delta), c.byte);
        ExpectState(audio.ChannelStates[0], c.after);
        EXPECT_EQ(audio.CrossDelta, c.crossAfter);
    }
}

TEST(PredictAudioByteTest, WeightStepsAndTheirBounds) {
    struct StepCase {
        const char* what;
        std::vector<int32_t> weights;
        std::vector<int32_t> sums;  // before the byte, which adds 0 to every sum
        uint32_t samples;           // before the byte
        std::vector<int32_t> weightsAfter;
    };
    auto sums = [](std::vector<std::pair<int32_t, int32_t>> low) {
        std::vector<int32_t> s(ErrorSumCount, 50);
        for (auto [index, value] : low)
            s[index] = value;
        return s;
    };
    const StepCase cases[] = {
        {"-16 steps down to -17", {-16}, sums({{1, 1}}), 31, {-17}},
        {"-17 goes no lower", {-17}, sums({{1, 1}}), 31, {-17}},
        {"15 steps up to 16", {15}, sums({{2, 1}}), 31, {16}},
        {"16 goes no higher", {16}, sums({{2, 1}}), 31, {16}},
        {"a tie with sum 0 changes nothing", {3}, sums({{0, 1}, {1, 1}}), 31, {3}},
        {"the lowest index wins a tie", {0, 0}, sums({{3, 2}, {4, 2}}), 31, {0, -1}},
        {"weight 2 up", {0, 0, 0}, sums({{6, 0}}), 63, {0, 0, 1}},
        {"weight 3 down", {0, 0, 0, -16}, sums({{7, 0}}), 95, {0, 0, 0, -17}},
        {"weight 4 up", {0, 0, 0, 0, 15}, sums({{10, 3}}), 31, {0, 0, 0, 0, 16}},
        {"only every 32nd byte", {5}, sums({{1, 1}}), 32, {5}},
        {"nor before it", {5}, sums({{1, 1}}), 30, {5}},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.what);
        TAudioDecoder audio;
        audio.ResetAudioState();
        TChannelState& state = audio.ChannelStates[0];
        std::copy(c.weights.begin(), c.weights.end(), state.Weights);
        std::copy(c.sums.begin(), c.sums.end(), state.ErrorSums);
        state.SampleCount = c.samples;
        EXPECT_EQ(audio.PredictAudioByte(0), 0);
        std::vector<int32_t> weightsAfter = c.weightsAfter;
        weightsAfter.resize(WeightCount, 0);
        EXPECT_EQ(std::vector<int32_t>(state.Weights, state.Weights + WeightCount), weightsAfter);
        bool stepped = (c.samples + 1) % 32 == 0;
        EXPECT_EQ(TAudioDecoder::ErrorSum(state, 1), stepped ? 0 : c.sums[1])
            << "sums restart after a step";
    }
}

// Lengths for `channels` channels: channel c gives 8-bit codes to deltas 10c..10c+9, so a byte
// decoded with the wrong channel's table comes out wrong.
TLengths ChannelLengths(uint32_t channels) {
    TLengths lengths;
    for (uint32_t c = 0; c < channels; c++) {
        TLengths one(TestAudioSymbols, 9);
        for (uint32_t d = 10 * c; d < 10 * c + 10; d++)
            one[d] = 8;
        lengths.insert(lengths.end(), one.begin(), one.end());
    }
    return lengths;
}

// Writes multimedia bytes and works out what they decode to while every weight is still 0
// (fewer than 32 bytes per channel): the channel's previous byte minus the delta.
class TAudioWriter {
public:
    TPackedStreamWriter Out;
    Bytes Expected;
    uint32_t Channels = 1;
    uint32_t Current = 0;
    uint8_t Prev[4] = {};

    void Header(uint32_t channels, bool delta = false) {
        Out.AudioHeader(channels, ChannelLengths(channels), delta);
        Channels = channels;
        if (Current >= channels)
            Current = 0;
    }
    void Switch(uint32_t channels, bool delta = false) {
        Out.Audio[Current].Put(Out.Bits, 256);
        Header(channels, delta);
    }
    void Byte(uint32_t delta) {
        Out.Audio[Current].Put(Out.Bits, delta);
        Prev[Current] = static_cast<uint8_t>(Prev[Current] - delta);
        Expected.push_back(Prev[Current]);
        Current = (Current + 1) % Channels;
    }
};

class AudioDecoderTest : public ::testing::Test {
protected:
    TDecoderHarness FDecoder;
};

TEST_F(AudioDecoderTest, BytesGoToTheChannelsInTurn) {
    for (uint32_t channels = 1; channels <= 4; channels++) {
        SCOPED_TRACE(channels);
        TAudioWriter audio;
        audio.Header(channels);
        for (uint32_t i = 0; i < 13; i++)
            audio.Byte((i * 7 + 3) % 40);
        TDecodeResult result =
            FDecoder.Run(audio.Out.Bytes(), static_cast<int32_t>(audio.Expected.size()));
        EXPECT_TRUE(SameBytes(result.Bytes, audio.Expected));
        EXPECT_TRUE(FDecoder.Decoder().Audio.MultimediaMode);
        EXPECT_EQ(FDecoder.Decoder().Audio.ChannelCount, static_cast<int32_t>(channels));
        EXPECT_EQ(FDecoder.Decoder().Audio.CurrentChannel, static_cast<int32_t>(13 % channels));
    }
}

TEST_F(AudioDecoderTest, AHeaderThatLowersTheChannelCountBelowTheCurrentOneRestartsAtZero) {
    TAudioWriter audio;
    audio.Header(3);
    for (uint32_t d : {1, 12, 23, 4, 15})  // channels 0 1 2 0 1: channel 2 is next
        audio.Byte(d);
    audio.Switch(2);  // 2 is not below 2: back to channel 0
    ASSERT_EQ(audio.Current, 0u);
    for (uint32_t d : {6, 17, 8})  // 0 1 0
        audio.Byte(d);
    audio.Switch(4);                    // more channels: channel 1 goes on
    for (uint32_t d : {19, 20, 31, 2})  // 1 2 3 0
        audio.Byte(d);
    audio.Switch(2, true);      // fewer, but still above the current channel 1
    for (uint32_t d : {11, 3})  // 1 0
        audio.Byte(d);
    TDecodeResult result =
        FDecoder.Run(audio.Out.Bytes(), static_cast<int32_t>(audio.Expected.size()));
    EXPECT_TRUE(SameBytes(result.Bytes, audio.Expected));
}

TEST_F(AudioDecoderTest, SwitchingToLzAndBackInsideAnEntry) {
    TAudioWriter audio;
    audio.Header(1);
    for (uint32_t d : {1, 2, 3, 4})  // 255 253 250 246
        audio.Byte(d);
    TPackedStreamWriter& out = audio.Out;
    out.Audio[0].Put(out.Bits, 256);
    out.LzHeader(UniformLzLengths());
    out.Literal('L');
    WriteOp(out, LongMatch(1, 0, 0, 4, 0, 1, 4, 5));  // copies the multimedia bytes
    audio.Expected.insert(audio.Expected.end(), {'L', 255, 253, 250, 246});
    out.Main.Put(out.Bits, 269);
    audio.Header(1, true);
    audio.Byte(6);  // the channel goes on from its own last byte, 246, not from the LZ bytes
    audio.Byte(10);
    TDecodeResult result = FDecoder.Run(out.Bytes(), static_cast<int32_t>(audio.Expected.size()));
    EXPECT_TRUE(SameBytes(result.Bytes, audio.Expected));
    EXPECT_TRUE(SameBytes(result.Bytes, {255, 253, 250, 246, 'L', 255, 253, 250, 246, 240, 230}));
    EXPECT_EQ(FDecoder.Decoder().LastMatchLength, 4u)
        << "multimedia bytes leave the match history alone";
}

TEST_F(AudioDecoderTest, ADeltaHeaderAfterAShorterOneAddsToZeros) {
    // Two channels (514 lengths), then LZ (374), then two channels again, each header relative
    // to the one before: lengths 374..513 are added to 0, not to what the first header sent
    // there.
    TAudioWriter audio;
    TLengths firstLengths = ChannelLengths(2);
    for (size_t i = TestAudioSymbols; i < 2 * TestAudioSymbols; i++)
        firstLengths[i] = 10;  // channel 1, unlike the lengths of the last header
    audio.Out.AudioHeader(2, firstLengths);
    audio.Channels = 2;
    audio.Byte(1);
    TPackedStreamWriter& out = audio.Out;
    out.Audio[1].Put(out.Bits, 256);
    out.LzHeader(UniformLzLengths(), true);
    out.Literal('x');
    audio.Expected.push_back('x');
    out.Main.Put(out.Bits, 269);
    audio.Header(2, true);
    audio.Byte(15);  // channel 1
    audio.Byte(5);
    TDecodeResult result = FDecoder.Run(out.Bytes(), static_cast<int32_t>(audio.Expected.size()));
    EXPECT_TRUE(SameBytes(result.Bytes, audio.Expected));
}

TEST_F(AudioDecoderTest, TheWeightsFirstMoveAtThe32ndByteOfTheChannel) {
    // Deltas of 8 make every byte 8 lower. Over the first 32 bytes the smallest error sums are
    // those of raising weight 0 and weight 4 (equal): the lower index wins, so weight 0 becomes
    // 1, and the 33rd byte is predicted one lower: (0 - 8) >> 3 = -1, that is 255, minus 8.
    for (int32_t count : {31, 32, 33}) {
        SCOPED_TRACE(count);
        TPackedStreamWriter out;
        out.AudioHeader(1, TLengths(TestAudioSymbols, 9));
        Bytes expected;
        for (int32_t i = 1; i <= count; i++) {
            out.Audio[0].Put(out.Bits, 8);
            expected.push_back(static_cast<uint8_t>(i <= 32 ? 256 - 8 * i : 247));
        }
        TDecodeResult result = FDecoder.Run(out.Bytes(), count);
        EXPECT_TRUE(SameBytes(result.Bytes, expected));
        EXPECT_EQ(FDecoder.Decoder().Audio.ChannelStates[0].Weights[0], count < 32 ? 0 : 1);
        EXPECT_EQ(FDecoder.Decoder().Audio.ChannelStates[0].Weights[4], 0);
    }
}

TEST_F(AudioDecoderTest, SolidEntriesKeepTheChannelStatesAndANewEntryResetsThem) {
    TAudioWriter audio;
    audio.Header(2);
    for (uint32_t d : {5, 16, 7})  // channels 0 1 0
        audio.Byte(d);
    EXPECT_TRUE(SameBytes(FDecoder.Run(audio.Out.Bytes(), 3).Bytes, audio.Expected));

    audio.Out.Bits = TBitWriter();
    audio.Expected.clear();
    for (uint32_t d : {18, 9})  // channel 1 goes on, then 0
        audio.Byte(d);
    EXPECT_TRUE(SameBytes(FDecoder.Run(audio.Out.Bytes(), 2, true).Bytes, audio.Expected));
    EXPECT_TRUE(SameBytes(
        audio.Expected, {static_cast<uint8_t>(0 - 16 - 18), static_cast<uint8_t>(0 - 5 - 7 - 9)}));

    TAudioWriter fresh;
    fresh.Header(2);
    fresh.Byte(3);
    fresh.Byte(14);
    EXPECT_TRUE(SameBytes(FDecoder.Run(fresh.Out.Bytes(), 2).Bytes, {253, 242}));
}

TEST_F(AudioDecoderTest, RandomTablesAndDeltasDecodeAsThePredictorGivesThemByteByByte) {
    // The decoder's run (several symbols per refill, the weight step outside its inner loop)
    // against PredictAudioByte called once per byte, over codes up to 15 bits and enough
    // bytes per channel for many weight steps; the last entry is longer than the window, so
    // that runs meet its end.
    std::mt19937 random(20261213);
    for (int32_t trial = 0; trial < 13; trial++) {
        const uint32_t channels = 1 + trial % 4;
        SCOPED_TRACE("trial " + std::to_string(trial) + ", channels " + std::to_string(channels));
        TLengths lengths;
        for (uint32_t c = 0; c < channels; c++) {
            const TLengths one = RandomCompleteLengths(TestAudioSymbols, random);
            lengths.insert(lengths.end(), one.begin(), one.end());
        }
        TPackedStreamWriter out;
        out.AudioHeader(channels, lengths);
        TAudioDecoder model;
        model.ResetAudioState();
        model.ChannelCount = static_cast<int32_t>(channels);
        Bytes expected;
        const int32_t count = trial == 12 ? static_cast<int32_t>(WindowSize) + 54321
                                          : 3000 + static_cast<int32_t>(random() % 9000);
        for (int32_t i = 0; i < count; i++) {
            // Small deltas mostly, as sound gives, and any delta now and then.
            const uint32_t delta = random() % 4 != 0 ? (random() % 9 + 252) % 256 : random() % 256;
            out.Audio[model.CurrentChannel].Put(out.Bits, delta);
            expected.push_back(model.PredictAudioByte(delta));
            model.CurrentChannel = (model.CurrentChannel + 1) % model.ChannelCount;
        }
        TDecodeResult result = FDecoder.Run(out.Bytes(), static_cast<int32_t>(expected.size()));
        EXPECT_TRUE(SameBytes(result.Bytes, expected));
    }
}

}  // namespace
