// DecodeEntry and the stored copy on arbitrary packed bytes with arbitrary sizes, one entry
// or two in a row (the second continuing the first's state, as in a solid archive). Neither
// entry may give more bytes than its unpacked size or read more than its packed size.
//
// Input: 10 bytes of parameters, then the packed bytes.
//   byte 0      bit 0: stored copy; bit 1: a second entry follows, solid; bit 2: the first
//               entry also claims to be solid (on a fresh decoder); bit 3: old checksum
//   bytes 1..3  unpacked size of the first entry (little-endian, 21 bits used)
//   bytes 4..6  unpacked size of the second entry (likewise)
//   bytes 7..9  packed size of the first entry (little-endian; at most the bytes there are);
//               the second entry has the rest

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "FuzzSupport.h"
#include "support/LzDecoderProbe.h"

namespace {

constexpr size_t ParameterSize = 10;
constexpr int32_t SizeMask = (1 << 21) - 1;  // up to 2 MB: twice the window

int32_t NumberAt(const uint8_t* data) {
    return data[0] | (data[1] << 8) | (data[2] << 16);
}

void DecodeOne(TLzDecoderProbe& decoder,
               TSpanStream& source,
               int32_t packedSize,
               int32_t unpackedSize,
               bool stored,
               bool solid) {
    TCountingSink sink;
    const int32_t start = source.GetPosition();
    decoder.StartEntry(&source, &sink, packedSize, unpackedSize);
    if (stored)
        decoder.CopyStored();
    else
        decoder.DecodeEntry(solid);
    FuzzCheck(sink.Written <= unpackedSize, "an entry gave more than its unpacked size");
    FuzzCheck(source.GetPosition() - start <= packedSize, "an entry read past its packed size");
    FuzzCheck(decoder.PackedLeft >= 0, "negative packed bytes left");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < ParameterSize || size > (1u << 20))
        return 0;
    const uint8_t flags = data[0];
    const bool stored = flags & 1;
    const bool second = flags & 2;
    const int32_t firstSize = NumberAt(data + 1) & SizeMask;
    const int32_t secondSize = NumberAt(data + 4) & SizeMask;
    const int32_t packedTotal = static_cast<int32_t>(size - ParameterSize);
    const int32_t firstPacked = second ? std::min(NumberAt(data + 7), packedTotal) : packedTotal;

    auto decoder = std::make_unique<TLzDecoderProbe>();
    FuzzCheck(decoder->AllocateWindow(), "no memory for the window");
    decoder->ChecksumFormat = (flags & 8) ? FormatOld : FormatRar20;
    // The source runs to the end of the input, past the entry's packed size, so that reading
    // beyond the entry shows in its position rather than as a short read.
    TSpanStream source(data + ParameterSize, size - ParameterSize);
    DecodeOne(*decoder, source, firstPacked, firstSize, stored, (flags & 4) != 0);
    if (second) {
        source.Seek(firstPacked, 0);
        DecodeOne(*decoder, source, packedTotal - firstPacked, secondSize, stored, true);
    }
    return 0;
}
