#pragma once
// Runs the decoder on packed bytes held in memory, the way an extraction run calls it: sets the
// per-entry state, decodes into a 1 MB window, and hands back what was written.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "support/LzDecoderProbe.h"
#include "support/MemoryStream.h"

struct TDecodeResult {
    std::vector<uint8_t> Bytes;
    uint32_t Crc = 0;  // the complemented OutputCrc: the standard CRC-32 of what was written
    std::vector<int32_t> WriteSizes;
    int64_t PackedLeft = 0;  // packed bytes the decoder did not read
};

// One decoder, as a run holds it: solid entries go on from what the one before left.
class TDecoderHarness {
public:
    TDecoderHarness() { EXPECT_TRUE(FDecoder.AllocateWindow()); }
    TDecoderHarness(const TDecoderHarness&) = delete;
    TDecoderHarness& operator=(const TDecoderHarness&) = delete;

    // Decodes one entry whose packed data is `packed`; `stored` copies it instead.
    TDecodeResult Run(const std::vector<uint8_t>& packed,
                      int32_t unpackedSize,
                      bool solid = false,
                      bool stored = false) {
        TMemoryStream source(packed);
        TMemoryStream sink;
        FDecoder.StartEntry(&source, &sink, static_cast<int32_t>(packed.size()), unpackedSize);
        if (stored)
            FDecoder.CopyStored();
        else
            FDecoder.DecodeEntry(solid);
        FDecoder.PackedSource = nullptr;
        FDecoder.UnpackedSink = nullptr;
        return {sink.Data(), ~FDecoder.OutputCrc, sink.WriteSizes(), FDecoder.PackedLeft};
    }

    TLzDecoderProbe& Decoder() { return FDecoder; }
    uint8_t* Window() {  // for a test to write into
        FDecoder.MarkWindowWritten();
        return FDecoder.SlideWindow;
    }

private:
    TLzDecoderProbe FDecoder;
};

// Equal bytes, or the first difference (vectors of a megabyte are not printed whole).
inline ::testing::AssertionResult SameBytes(const std::vector<uint8_t>& actual,
                                            const std::vector<uint8_t>& expected) {
    size_t common = actual.size() < expected.size() ? actual.size() : expected.size();
    for (size_t i = 0; i < common; i++) {
        if (actual[i] != expected[i])
            return ::testing::AssertionFailure()
                   << "first difference at byte " << i << ": " << int(actual[i]) << " instead of "
                   << int(expected[i]);
    }
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure()
               << actual.size() << " bytes instead of " << expected.size();
    return ::testing::AssertionSuccess();
}
