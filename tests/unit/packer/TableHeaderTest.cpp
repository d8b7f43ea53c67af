// Table headers from the packer, read back by the decoder's own header reader.
#include <gtest/gtest.h>

#include <algorithm>

#include "AudioDecoder.h"
#include "support/LzDecoderProbe.h"
#include "PackerTestData.h"
#include "TableHeader.h"
#include "support/MemoryStream.h"

namespace {

using Packer::PlanTableHeader;
using Packer::TTableHeaderPlan;
namespace Rar20 = Packer::Rar20;

// Feeds `bytes` to `decoder`'s ReadCodeLengths with `previous` as the lengths it keeps.
void ReadBack(TLzDecoderProbe& decoder,
              const std::vector<uint8_t>& bytes,
              const std::vector<uint8_t>& previous) {
    std::vector<uint8_t> packed = bytes;
    packed.resize(packed.size() + 64);  // the reader peeks a little past the header
    TMemoryStream stream(packed);
    decoder.StartEntry(&stream, nullptr, static_cast<int32_t>(packed.size()), 0);
    decoder.ResetDecoder(true);  // a fresh bit position, tables and kept lengths left alone
    std::fill(std::begin(decoder.PrevLengths), std::end(decoder.PrevLengths), 0);
    std::copy(previous.begin(), previous.end(), decoder.PrevLengths);
    decoder.Audio.CurrentChannel = 0;
    decoder.FillInput(true);
    decoder.ReadCodeLengths();
    decoder.PackedSource = nullptr;
}

std::vector<uint8_t> WriteHeader(const TTableHeaderPlan& plan) {
    Packer::TBitWriter out;
    Packer::WriteTableHeader(out, plan);
    EXPECT_EQ(out.BitCount(), plan.Bits);
    return out.TakeBytes();
}

// Lengths that look like a real LZ table: literals of 6..11 bits, a few matches, zero runs.
std::vector<uint8_t> LzLengths(uint32_t seed) {
    const PackerTest::Bytes noise = PackerTest::RandomBytes(Rar20::LzTableSize, seed);
    std::vector<uint8_t> lengths(Rar20::LzTableSize, 0);
    for (int i = 0; i < Rar20::LzTableSize; ++i) {
        if (i < 32 || (i >= 128 && i < 256))
            lengths[i] = 0;  // runs of zeros
        else if (i < 128)
            lengths[i] = static_cast<uint8_t>(6 + noise[i] % 6);
        else if (i >= 300 && i < 320)
            lengths[i] = 5;  // a run of one length
        else if (i < 298 || i >= 346)
            lengths[i] = static_cast<uint8_t>(noise[i] % 16);
    }
    return lengths;
}

struct HeaderCase {
    const char* name;
    bool multimedia;
    int32_t channels;
    std::vector<uint8_t> lengths;
    std::vector<uint8_t> previous;  // empty: no relative header allowed
    bool expectRelative;
};

TEST(TableHeader, TheDecoderReadsBackEveryForm) {
    std::vector<uint8_t> nearlySame = LzLengths(1);
    nearlySame[40] = static_cast<uint8_t>((nearlySame[40] + 1) % 16);
    std::vector<HeaderCase> cases = {
        {"LZ absolute", false, 1, LzLengths(1), {}, false},
        {"LZ relative to nearly the same", false, 1, nearlySame, LzLengths(1), true},
        {"LZ, previous unrelated", false, 1, LzLengths(2), std::vector<uint8_t>(374, 9), false},
    };
    for (int32_t channels = 1; channels <= 4; ++channels) {
        std::vector<uint8_t> lengths(static_cast<size_t>(channels) * Rar20::AudioSymbols, 0);
        for (size_t i = 0; i < lengths.size(); ++i)
            lengths[i] = static_cast<uint8_t>(i % 257 < 40 ? 4 + i % 5 : 0);
        cases.push_back({"multimedia", true, channels, lengths, {}, false});
    }
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.channels));
        const int32_t size = static_cast<int32_t>(c.lengths.size());
        const TTableHeaderPlan plan =
            PlanTableHeader(c.multimedia, c.channels, c.lengths.data(), size,
                            c.previous.empty() ? nullptr : c.previous.data());
        EXPECT_EQ(plan.Delta, c.expectRelative);
        TLzDecoderProbe decoder;
        ReadBack(decoder, WriteHeader(plan), c.previous);
        EXPECT_EQ(decoder.Audio.MultimediaMode, c.multimedia);
        if (c.multimedia) {
            EXPECT_EQ(decoder.Audio.ChannelCount, c.channels);
        }
        EXPECT_TRUE(std::equal(c.lengths.begin(), c.lengths.end(), decoder.PrevLengths));
    }
}

TEST(TableHeader, RunsMakeSparseTablesSmall) {
    // Only the switch symbol has a code: 373 zeros must go out as a few long runs.
    std::vector<uint8_t> lengths(Rar20::LzTableSize, 0);
    lengths[Rar20::SymbolNewTable] = 1;
    const TTableHeaderPlan plan =
        PlanTableHeader(false, 1, lengths.data(), Rar20::LzTableSize, nullptr);
    EXPECT_LT(plan.Bits, 2u + 76u + 40u);
    EXPECT_TRUE(std::any_of(plan.Items.begin(), plan.Items.end(),
                            [](const Packer::TPreCodeItem& item) { return item.Symbol == 18; }));
    // A repeat never opens the header: what it would repeat is not defined there.
    EXPECT_NE(plan.Items.front().Symbol, 16);
    TLzDecoderProbe decoder;
    ReadBack(decoder, WriteHeader(plan), {});
    EXPECT_TRUE(std::equal(lengths.begin(), lengths.end(), decoder.PrevLengths));
}

}  // namespace
