// DecodeEntry and the stored copy on arbitrary packed bytes with arbitrary sizes, one entry
// or two in a row (the second continuing the first's state, as in a solid archive). Neither
// entry may give more bytes than its unpacked size or read more than its packed size. A
// described input (DecodeEntryInput.h) renders to valid entries instead, which must give back
// exactly the bytes they were made from: the multimedia mode's predictor is checked against
// the packer's, byte by byte, over every channel count, table shape and mode switch.
//
// The custom mutator keeps described inputs described: it varies their deltas, symbols,
// channel counts and blocks (the tables follow from the symbols, so they stay valid), and now
// and then renders one to the raw form, whose bytes the default mutation then damages.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "DecodeEntryInput.h"
#include "FuzzSupport.h"
#include "StreamScript.h"
#include "support/LzDecoderProbe.h"

using namespace DecodeEntryInput;

namespace {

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

void DecodeRaw(const uint8_t* data, size_t size) {
    if (size < ParameterSize)
        return;
    const uint8_t flags = data[0];
    const bool stored = flags & FlagStored;
    const bool second = flags & FlagSecondEntry;
    const int32_t firstSize = NumberAt(data + 1) & SizeMask;
    const int32_t secondSize = NumberAt(data + 4) & SizeMask;
    const int32_t packedTotal = static_cast<int32_t>(size - ParameterSize);
    const int32_t firstPacked = second ? std::min(NumberAt(data + 7), packedTotal) : packedTotal;

    auto decoder = std::make_unique<TLzDecoderProbe>();
    FuzzCheck(decoder->AllocateWindow(), "no memory for the window");
    decoder->ChecksumFormat = (flags & FlagOldChecksum) ? FormatOld : FormatRar20;
    // The source runs to the end of the input, past the entry's packed size, so that reading
    // beyond the entry shows in its position rather than as a short read.
    TSpanStream source(data + ParameterSize, size - ParameterSize);
    DecodeOne(*decoder, source, firstPacked, firstSize, stored, (flags & FlagFirstSolid) != 0);
    if (second) {
        source.Seek(firstPacked, 0);
        DecodeOne(*decoder, source, packedTotal - firstPacked, secondSize, stored, true);
    }
}

void DecodeDescribed(const uint8_t* script, size_t size) {
    const std::vector<FuzzScript::TEntry> entries =
        FuzzScript::RenderScript(FuzzScript::ParseScript(script, size));
    auto decoder = std::make_unique<TLzDecoderProbe>();
    FuzzCheck(decoder->AllocateWindow(), "no memory for the window");
    for (size_t i = 0; i < entries.size(); i++) {
        // An allocation of exactly the packed size, so that a read past it is reported.
        const std::vector<uint8_t> packed(entries[i].Packed.begin(), entries[i].Packed.end());
        TSpanStream source(packed.data(), packed.size());
        TKeepingSink sink;
        const auto expected = static_cast<uint32_t>(entries[i].Expected.size());
        decoder->StartEntry(&source, &sink, static_cast<uint32_t>(packed.size()), expected);
        decoder->DecodeEntry(i > 0);
        FuzzCheck(sink.Kept == entries[i].Expected,
                  "a described entry decoded to other bytes than it was made from");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 20))
        return 0;
    if (data[0] & FlagDescribed)
        DecodeDescribed(data + 1, size - 1);
    else
        DecodeRaw(data, size);
    return 0;
}

#ifndef LT_FUZZ_REPLAY
namespace {

// One structural change of a script, chosen by `random`.
void MutateScript(FuzzScript::TScript& script, std::minstd_rand& random) {
    using FuzzScript::TItem;
    if (script.empty())
        script.push_back({});
    auto pick = [&](size_t count) { return static_cast<size_t>(random() % count); };
    FuzzScript::TBlock& block = script[pick(script.size())];
    static const uint8_t Deltas[] = {0x00, 0x01, 0x02, 0x7E, 0x7F, 0x80, 0x81, 0xFE, 0xFF};
    switch (random() % 8) {
        case 0:  // another channel count, or the other mode
            block.Flags ^= static_cast<uint8_t>(1u << pick(3));
            break;
        case 1:  // relative lengths, entry split, trailing header, table shape
            block.Flags ^= static_cast<uint8_t>(8u << pick(5));
            break;
        case 2:  // a delta at an edge of the signed byte, or any other
        case 3:
            if (block.Items.empty())
                block.Items.push_back({0, 0});
            block.Items[pick(block.Items.size())].Symbol =
                random() % 2 ? Deltas[pick(sizeof Deltas)] : static_cast<uint8_t>(random());
            break;
        case 4:  // a longer or shorter run (for weights pushed to their limits), or a match
            if (block.Items.empty())
                block.Items.push_back({0, 0});
            block.Items[pick(block.Items.size())].Repeat = static_cast<uint8_t>(random());
            break;
        case 5: {  // a new item
            const TItem item{static_cast<uint8_t>(random()), static_cast<uint8_t>(random() % 4)};
            block.Items.insert(block.Items.begin() + static_cast<long>(pick(block.Items.size() + 1)),
                               item);
            break;
        }
        case 6:  // the block again (another table header between the same symbols)
            if (script.size() < FuzzScript::MaxBlocks)
                script.insert(script.begin() + static_cast<long>(pick(script.size() + 1)),
                              FuzzScript::TBlock(block));
            break;
        default:  // one block fewer
            if (script.size() > 1)
                script.erase(script.begin() + static_cast<long>(pick(script.size())));
            break;
    }
}

size_t Store(const std::vector<uint8_t>& bytes, uint8_t* data, size_t maxSize) {
    const size_t size = std::min(bytes.size(), maxSize);
    std::memcpy(data, bytes.data(), size);
    return size;
}

}  // namespace

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data,
                                          size_t size,
                                          size_t maxSize,
                                          unsigned int seed) {
    if (size < 1 || !(data[0] & FlagDescribed) || maxSize < 2)
        return LLVMFuzzerMutate(data, size, maxSize);
    std::minstd_rand random(seed);
    const unsigned choice = random() % 16;
    if (choice < 7 && size > 1)  // the script's bytes as bytes: still a valid stream
        return 1 + LLVMFuzzerMutate(data + 1, size - 1, maxSize - 1);
    FuzzScript::TScript script = FuzzScript::ParseScript(data + 1, size - 1);
    if (choice == 15) {  // the same stream as raw packed bytes, for the damage mutations
        const std::vector<FuzzScript::TEntry> entries = FuzzScript::RenderScript(script);
        if (entries.empty())
            return size;
        const FuzzScript::TEntry* second = entries.size() > 1 ? &entries[1] : nullptr;
        return Store(RawInput(false, entries[0].Packed,
                              static_cast<uint32_t>(entries[0].Expected.size()),
                              second ? &second->Packed : nullptr,
                              second ? static_cast<uint32_t>(second->Expected.size()) : 0),
                     data, maxSize);
    }
    for (unsigned changes = 1 + random() % 3; changes > 0; changes--)
        MutateScript(script, random);
    std::vector<uint8_t> bytes{data[0]};
    const std::vector<uint8_t> scriptBytes = FuzzScript::WriteScript(script);
    bytes.insert(bytes.end(), scriptBytes.begin(), scriptBytes.end());
    return Store(bytes, data, maxSize);
}
#endif
