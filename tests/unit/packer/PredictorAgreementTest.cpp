// The decoder's multimedia predictor, which adds up a weight period's error sums at its step,
// against the encoder's model, which adds them byte by byte: over random and extreme signals
// and every channel count, each byte, weight and error sum must agree after every byte.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "AudioDecoder.h"
#include "AudioPredictor.h"

namespace {

::testing::AssertionResult DecodesAlike(const std::vector<uint8_t>& signal,
                                        int32_t channels,
                                        int32_t laterChannels) {
    Packer::TAudioState encoder;
    encoder.SetChannelCount(channels);
    TAudioDecoder decoder;
    decoder.ResetAudioState();
    decoder.ChannelCount = channels;
    for (size_t i = 0; i < signal.size(); i++) {
        if (i == signal.size() / 2) {  // a table header changes the channel count midway
            encoder.SetChannelCount(laterChannels);
            decoder.ChannelCount = laterChannels;
            if (decoder.CurrentChannel >= laterChannels)
                decoder.CurrentChannel = 0;
        }
        const int32_t channel = decoder.CurrentChannel;
        if (encoder.CurrentChannel != channel)
            return ::testing::AssertionFailure() << "byte " << i << ": channels differ";
        const uint8_t delta = encoder.EncodeByte(signal[i]);
        const uint8_t byte = decoder.PredictAudioByte(delta);
        decoder.CurrentChannel = (decoder.CurrentChannel + 1) % decoder.ChannelCount;
        if (byte != signal[i])
            return ::testing::AssertionFailure()
                   << "byte " << i << ": " << int{byte} << " instead of " << int{signal[i]};
        const TChannelState& ours = decoder.ChannelStates[channel];
        const Packer::TChannelState& model = encoder.Channels[static_cast<size_t>(channel)];
        for (int32_t k = 0; k < WeightCount; k++) {
            if (ours.Weights[k] != model.Weights[static_cast<size_t>(k)])
                return ::testing::AssertionFailure() << "byte " << i << ": weight " << k;
        }
        for (int32_t k = 0; k < ErrorSumCount; k++) {
            if (TAudioDecoder::ErrorSum(ours, k) != model.ErrorSums[static_cast<size_t>(k)])
                return ::testing::AssertionFailure()
                       << "byte " << i << ": error sum " << k << " is "
                       << TAudioDecoder::ErrorSum(ours, k) << " instead of "
                       << model.ErrorSums[static_cast<size_t>(k)];
        }
    }
    return ::testing::AssertionSuccess();
}

std::vector<uint8_t> Signal(const char* kind, size_t size, std::mt19937& random) {
    std::vector<uint8_t> signal(size);
    const std::string name = kind;
    for (size_t i = 0; i < size; i++) {
        if (name == "noise")
            signal[i] = static_cast<uint8_t>(random());
        else if (name == "extremes")  // the largest errors and deltas there are
            signal[i] = (random() & 1) ? 0 : 255;
        else if (name == "silence")
            signal[i] = 0;
        else  // a wave with a little noise, as sampled sound gives
            signal[i] = static_cast<uint8_t>(128 + 100 * std::sin(static_cast<double>(i) / 9.0) +
                                             static_cast<int32_t>(random() % 7) - 3);
    }
    return signal;
}

TEST(PredictorAgreementTest, DecoderAndEncoderModelAgreeByteForByte) {
    std::mt19937 random(20261213);
    for (const char* kind : {"noise", "extremes", "silence", "wave"}) {
        for (int32_t channels = 1; channels <= 4; channels++) {
            SCOPED_TRACE(std::string(kind) + ", channels " + std::to_string(channels));
            const int32_t later = 1 + static_cast<int32_t>(random() % 4);
            EXPECT_TRUE(DecodesAlike(Signal(kind, 3000, random), channels, later));
        }
    }
}

}  // namespace
