/*
 * Builds a PCM WAV file in memory: a 44-byte RIFF header of little-endian fields written by PutLe,
 * then interleaved samples, one per channel per frame. Each sample mixes three sine tones with
 * vibrato and a slow envelope, plus small pseudo-random noise. The noise is seeded the same on
 * every call, so the output repeats exactly.
 */
#include "SynthesisedSound.h"

#include <cmath>
#include <string>

namespace {

using Bytes = std::vector<uint8_t>;

// Writes the low `bytes` bytes of value, least significant first.
void PutLe(Bytes& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

// A WAV file of `seconds` of a slow chord with vibrato and a little noise.
Bytes SynthesiseWav(int32_t channels, int32_t bitsPerSample, int32_t rate, double seconds) {
    const int32_t frames = static_cast<int32_t>(rate * seconds);
    const int32_t bytesPerSample = bitsPerSample / 8;
    const uint32_t dataSize = static_cast<uint32_t>(frames * channels * bytesPerSample);
    Bytes wav = {'R', 'I', 'F', 'F'};
    // The RIFF size counts everything after this field: 4 for WAVE, 24 for the fmt chunk and 8 for
    // the data chunk header, hence 36.
    PutLe(wav, 36 + dataSize, 4);
    for (char c : std::string("WAVEfmt "))
        wav.push_back(static_cast<uint8_t>(c));
    PutLe(wav, 16, 4);
    // Format 1 is uncompressed PCM.
    PutLe(wav, 1, 2);
    PutLe(wav, static_cast<uint32_t>(channels), 2);
    PutLe(wav, static_cast<uint32_t>(rate), 4);
    PutLe(wav, static_cast<uint32_t>(rate * channels * bytesPerSample), 4);
    PutLe(wav, static_cast<uint32_t>(channels * bytesPerSample), 2);
    PutLe(wav, static_cast<uint32_t>(bitsPerSample), 2);
    for (char c : std::string("data"))
        wav.push_back(static_cast<uint8_t>(c));
    PutLe(wav, dataSize, 4);
    uint32_t noise = 12345;
    const double pi = 3.14159265358979;
    for (int32_t frame = 0; frame < frames; ++frame) {
        const double t = static_cast<double>(frame) / rate;
        const double envelope = 0.6 + 0.4 * std::sin(2 * pi * 0.25 * t);
        for (int32_t channel = 0; channel < channels; ++channel) {
            const double vibrato = 1 + 0.003 * std::sin(2 * pi * 5 * t + channel);
            double v = 0.35 * std::sin(2 * pi * 220 * vibrato * t) +
                       0.25 * std::sin(2 * pi * 277.2 * t + channel) +
                       0.2 * std::sin(2 * pi * 329.6 * t);
            noise = noise * 1103515245u + 12345u;
            // The noise term is (x % 200 − 100) / 20000, so it lies between −0.005 and 0.00495.
            // The tones' amplitudes sum to 0.8 and the envelope peaks at 1.0, so |v| stays near
            // 0.805 at most.
            v = v * envelope + (static_cast<int32_t>((noise >> 16) % 200) - 100) / 20000.0;
            // A 16-bit sample peaks near 0.805 × 30000 ≈ 24,150, within int16. An 8-bit sample is
            // unsigned around 128 and reaches about 128 ± 97.
            if (bitsPerSample == 16)
                PutLe(wav, static_cast<uint16_t>(static_cast<int16_t>(v * 30000)), 2);
            else
                wav.push_back(static_cast<uint8_t>(128 + static_cast<int>(v * 120)));
        }
    }
    return wav;
}
