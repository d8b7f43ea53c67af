#pragma once
// Sampled sound for the benchmarks, made here rather than downloaded: a WAV file of a slow chord
// with vibrato, an envelope and a little noise, the kind of input the multimedia mode is for.

#include <cstdint>
#include <vector>

// `channels` of 8- or 16-bit samples at `rate` Hz, `seconds` long.
std::vector<uint8_t> SynthesiseWav(int32_t channels,
                                   int32_t bitsPerSample,
                                   int32_t rate,
                                   double seconds);
