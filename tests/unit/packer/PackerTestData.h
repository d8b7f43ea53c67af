#pragma once
// Inputs for the packer's tests, made from a seed so every run packs the same bytes, and the
// round trip through the project's own extraction run.

#include <cstdint>
#include <string>
#include <vector>

#include "ArchiveWriter.h"

namespace PackerTest {

using Bytes = std::vector<uint8_t>;

Bytes RandomBytes(size_t size, uint32_t seed);
// English-like words and punctuation: literals, long and short matches, recent distances.
Bytes TextLike(size_t size, uint32_t seed);
// Fixed-width records whose fields repeat at the record distance: the same match again and
// again, and matches at the few latest distances.
Bytes Records(size_t size, uint32_t seed);
// Sampled sound: `channels` interleaved 8-bit channels of smooth waves with a little noise.
Bytes Samples(size_t size, int32_t channels, uint32_t seed);

Packer::TPackEntry Entry(const std::string& name, const Bytes& data);

struct TExtracted {
    int32_t Result = -1;        // ExtractResult of the run
    std::vector<Bytes> Files;   // by entry, in archive order
    std::vector<bool> Present;  // whether the entry's file exists at all
    std::vector<std::string> Errors;
};
// Runs an extraction over `archive` as the installer does and reads back every entry,
// which must have distinct names.
TExtracted ExtractThroughRun(const Bytes& archive, const std::vector<std::string>& names);

}  // namespace PackerTest
