/*
 * Encodes entries block by block while mirroring the decoder's state across blocks and solid
 * entries. EncodeSolidEntries resets that state, appends every entry to FHistory, and groups the
 * bytes into segments of blocks up to BlockSize. It hands each block to EncodeBlock, which prices
 * several LZ parses and audio mode with each channel count, then writes the cheapest of new LZ
 * tables, kept LZ tables or audio. FMode, the current lengths, FLzState, FAudio and
 * FPreviousLengths change only together with what is written, so they keep matching the decoder's
 * view.
 */
#include "Rar20Encoder.h"

#include <algorithm>
#include <cassert>

#include "HuffmanCode.h"

namespace Packer {

namespace {

struct TAudioCodes {
    std::vector<uint8_t> Lengths;
    std::vector<uint16_t> Codes;
};

}  // namespace

// Rows give ChainDepth, NiceLength and Passes, indexed by level - 1: level 3 follows 48 links,
// stops at 96-byte matches and parses twice.
TEncoderSettings SettingsForLevel(int32_t level) {
    assert(level >= MinLevel && level <= MaxLevel);
    static const TEncoderSettings Levels[] = {
        {4, 16, 1},     // 1
        {16, 32, 1},    // 2
        {48, 96, 2},    // 3
        {128, 128, 3},  // 4
        {512, 258, 3},  // 5
    };
    return Levels[level - 1];
}

TRar20Encoder::TRar20Encoder(int32_t level)
    : FSettings(SettingsForLevel(level)),
      FParser(FSettings.NiceLength),
      FPreviousLengths(Rar20::MaxTableSize, 0) {}

// The finder is rebuilt for the total input size. FMode None makes the first header go out without
// a switch symbol.
void TRar20Encoder::Reset(uint64_t expectedSize) {
    FHistory.clear();
    FFinder =
        std::make_unique<TMatchFinder>(FSettings.ChainDepth, FSettings.NiceLength, expectedSize);
    FLzState = {};
    FAudio = {};
    FMode = TMode::None;
    FHavePrices = false;
    // A fresh decoder zeroes the lengths a relative header adds to; there is nothing to gain
    // from one, so none is sent before a first absolute header.
    std::fill(FPreviousLengths.begin(), FPreviousLengths.end(), 0);
    FPreviousSize = 0;
}

std::vector<uint8_t> TRar20Encoder::EncodeEntry(std::span<const uint8_t> data,
                                                const std::function<void(uint64_t)>& progress) {
    return std::move(EncodeSolidEntries({data}, progress)[0]);
}

std::vector<std::vector<uint8_t>> TRar20Encoder::EncodeSolidEntries(
    const std::vector<std::span<const uint8_t>>& entries,
    const std::function<void(uint64_t)>& progress) {
    uint64_t total = 0;
    for (const std::span<const uint8_t>& entry : entries)
        total += entry.size();
    // Positions are uint32_t here and int32_t in the match finder, so the total stays below 2^31.
    assert(total < (uint64_t{1} << 31));
    Reset(total);
    std::vector<uint32_t> starts;
    for (const std::span<const uint8_t>& entry : entries) {
        // All entries are appended before any block is encoded; starts[i] is entry i's offset in
        // FHistory.
        starts.push_back(static_cast<uint32_t>(FHistory.size()));
        FHistory.insert(FHistory.end(), entry.begin(), entry.end());
    }
    std::vector<TBitWriter> outs(entries.size());
    if (entries.empty())
        return {};

    // An empty first entry gets no segments, so no block would write its header. These tables give
    // the switch symbol a 1-bit code, which the next block uses to leave them.
    if (entries[0].empty()) {
        // A fresh decoder reads a table header even for an empty entry. Tables with only the
        // switch symbol let the next entry replace them.
        TLzLengths lengths{};
        lengths[Rar20::SymbolNewTable] = 1;
        const TTableHeaderPlan plan =
            PlanTableHeader(false, 1, lengths.data(), Rar20::LzTableSize, nullptr);
        WriteHeader(outs[0], plan, lengths.data(), Rar20::LzTableSize);
        FMode = TMode::Lz;
        FLzLengths = lengths;
    }
    std::vector<TSegment> segments;
    uint32_t blockBytes = 0;
    // Segments run in order from offset 0, so the last End is the count of bytes done.
    auto flush = [&]() {
        if (segments.empty())
            return;
        EncodeBlock(outs, segments);
        if (progress)
            progress(segments.back().End);
        segments.clear();
        blockBytes = 0;
    };
    for (size_t index = 0; index < entries.size(); ++index) {
        const uint32_t end = starts[index] + static_cast<uint32_t>(entries[index].size());
        // A large entry closes the open block so it gets a block and tables of its own; smaller
        // ones keep filling the open block.
        if (entries[index].size() >= MinOwnBlock)
            flush();
        for (uint32_t start = starts[index]; start < end;) {
            // The segment takes the room left: with 40000 bytes queued, an entry spanning 0..20000
            // yields 0..9152, the block flushes, and 9152..20000 opens the next.
            const uint32_t segmentEnd = std::min(end, start + (BlockSize - blockBytes));
            segments.push_back({index, start, segmentEnd});
            blockBytes += segmentEnd - start;
            start = segmentEnd;
            if (blockBytes == BlockSize)
                flush();
        }
    }
    flush();

    std::vector<std::vector<uint8_t>> packed;
    for (TBitWriter& out : outs)
        packed.push_back(out.TakeBytes());
    return packed;
}

// Returns null when the last header held fewer lengths than tableSize, so there is no base to be
// relative to.
const uint8_t* TRar20Encoder::PreviousLengthsFor(int32_t tableSize) const {
    // Past the size of the last header the decoder's kept lengths are not defined.
    return FPreviousSize >= tableSize ? FPreviousLengths.data() : nullptr;
}

// The price of leaving the current tables is the switch symbol's code length; in audio mode it is
// taken from the table of the channel the next byte goes to.
uint32_t TRar20Encoder::SwitchSymbolBits() const {
    switch (FMode) {
        case TMode::None:
            return 0;  // a fresh decoder reads the header without a switch symbol
        case TMode::Lz:
            return FLzLengths[Rar20::SymbolNewTable];
        case TMode::Audio:
            return FAudioLengths[FAudio.CurrentChannel * Rar20::AudioSymbols +
                                 Rar20::AudioSymbolNewTable];
    }
    return 0;
}

// Reads the tables in force, so it must run before the mode, channel count or lengths change.
void TRar20Encoder::WriteSwitchSymbol(TBitWriter& out) const {
    if (FMode == TMode::Lz) {
        TLzCodeWriter(FLzLengths).WriteMainSymbol(out, Rar20::SymbolNewTable);
    } else if (FMode == TMode::Audio) {
        const uint8_t* lengths = FAudioLengths.data() + FAudio.CurrentChannel * Rar20::AudioSymbols;
        const std::vector<uint16_t> codes = AssignCanonicalCodes(lengths, Rar20::AudioSymbols);
        assert(lengths[Rar20::AudioSymbolNewTable] != 0);
        out.WriteBits(codes[Rar20::AudioSymbolNewTable], lengths[Rar20::AudioSymbolNewTable]);
    }
}

// Pre-code symbols 16..18 are tallied as runs. The lengths then become the base a later relative
// header adds to.
void TRar20Encoder::WriteHeader(TBitWriter& out,
                                const TTableHeaderPlan& plan,
                                const uint8_t* lengths,
                                int32_t size) {
    WriteTableHeader(out, plan);
    ++FStats.TableHeaders;
    FStats.RelativeHeaders += plan.Delta ? 1 : 0;
    for (const TPreCodeItem& item : plan.Items) {
        if (item.Symbol >= 16)
            ++FStats.PreCodeRuns[item.Symbol - 16];
    }
    std::copy(lengths, lengths + size, FPreviousLengths.begin());
    FPreviousSize = size;
}

// Works on a copy of FAudio, so pricing never moves the real predictor. Keeping tables is priced
// only in audio mode with the same channel count and full coverage; new tables replace that choice
// only when strictly smaller.
TRar20Encoder::TAudioChoice TRar20Encoder::PriceAudio(uint32_t start,
                                                      uint32_t end,
                                                      int32_t channelCount) const {
    TAudioState audio = FAudio;
    const bool sameTables = FMode == TMode::Audio && FAudio.ChannelCount == channelCount;
    if (!sameTables)
        audio.SetChannelCount(channelCount);
    std::vector<uint32_t> frequencies(channelCount * Rar20::AudioSymbols, 0);
    for (uint32_t pos = start; pos < end; ++pos) {
        const int32_t channel = audio.CurrentChannel;
        ++frequencies[channel * Rar20::AudioSymbols + audio.EncodeByte(FHistory[pos])];
    }
    TAudioChoice choice;
    choice.ChannelCount = channelCount;
    if (sameTables) {
        bool covered = true;
        for (size_t i = 0; i < frequencies.size(); ++i)
            covered = covered && (frequencies[i] == 0 || FAudioLengths[i] != 0);
        if (covered) {
            choice.Bits = CodedBits(frequencies.data(), FAudioLengths.data(),
                                    static_cast<int32_t>(frequencies.size()));
            choice.KeepTables = true;
            choice.Lengths = FAudioLengths;
        }
    }
    std::vector<uint8_t> lengths;
    for (int32_t channel = 0; channel < channelCount; ++channel) {
        uint32_t* channelFrequencies = frequencies.data() + channel * Rar20::AudioSymbols;
        // Counted once so every channel's table codes the switch, then cleared so the block isn't
        // charged for a switch it doesn't send.
        channelFrequencies[Rar20::AudioSymbolNewTable] = 1;  // every channel may switch
        const std::vector<uint8_t> channelLengths =
            BuildCodeLengths(channelFrequencies, Rar20::AudioSymbols, Rar20::MaxCodeLength);
        channelFrequencies[Rar20::AudioSymbolNewTable] = 0;
        lengths.insert(lengths.end(), channelLengths.begin(), channelLengths.end());
    }
    const int32_t size = channelCount * Rar20::AudioSymbols;
    const TTableHeaderPlan plan =
        PlanTableHeader(true, channelCount, lengths.data(), size, PreviousLengthsFor(size));
    const uint64_t bits =
        SwitchSymbolBits() + plan.Bits + CodedBits(frequencies.data(), lengths.data(), size);
    if (bits < choice.Bits) {
        choice.Bits = bits;
        choice.KeepTables = false;
        choice.Lengths = std::move(lengths);
    }
    return choice;
}

void TRar20Encoder::EncodeBlock(std::vector<TBitWriter>& outs,
                                const std::vector<TSegment>& segments) {
    assert(!segments.empty());
    const uint8_t* history = FHistory.data();
    const uint32_t historySize = static_cast<uint32_t>(FHistory.size());
    const uint32_t start = segments.front().Start;
    const uint32_t end = segments.back().End;
    TBitWriter& first = outs[segments.front().Entry];

    // LZ: parse, count, build codes, and parse again priced with them. The rounds need not
    // shrink the output every time, so the smallest one is kept.
    FParser.BeginBlock(start, end);
    for (const TSegment& segment : segments)
        FParser.CollectMatches(*FFinder, history, historySize, segment.Start, segment.End);
    TLzPrices prices = FHavePrices ? FPrices : InitialPrices();
    std::vector<std::vector<TLzToken>> tokens;  // by segment
    TLzFrequencies frequencies;
    TLzLengths lengths{};
    TLzHistory lzState;
    TTableHeaderPlan lzPlan;
    uint64_t extraBits = 0;
    uint64_t lzNewBits = UINT64_MAX;
    for (int32_t pass = 0; pass < FSettings.Passes; ++pass) {
        // Each pass starts from the match history at the block's start. The kept pass's end state
        // becomes FLzState only if LZ is sent.
        TLzHistory passState = FLzState;
        std::vector<std::vector<TLzToken>> passTokens;
        TLzFrequencies passFrequencies;
        uint64_t passExtraBits = 0;
        for (const TSegment& segment : segments) {
            passTokens.push_back(
                FParser.Parse(history, segment.Start, segment.End, passState, prices));
            for (const TLzToken& token : passTokens.back()) {
                CountToken(token, passFrequencies);
                passExtraBits += ExtraBitsOf(token);
            }
        }
        const TLzLengths passLengths = BuildLzLengths(passFrequencies);
        TTableHeaderPlan passPlan =
            PlanTableHeader(false, 1, passLengths.data(), Rar20::LzTableSize,
                            PreviousLengthsFor(Rar20::LzTableSize));
        const uint64_t passBits = SwitchSymbolBits() + passPlan.Bits +
                                  CodedBits(passFrequencies, passLengths) + passExtraBits;
        // Prices follow the latest pass even when it wasn't the smallest, so the next pass uses
        // the codes just built.
        prices = PricesFromLengths(passLengths);
        if (passBits < lzNewBits) {
            lzNewBits = passBits;
            tokens = std::move(passTokens);
            frequencies = passFrequencies;
            lengths = passLengths;
            lzState = passState;
            lzPlan = std::move(passPlan);
            extraBits = passExtraBits;
        }
    }
    uint64_t lzKeepBits = UINT64_MAX;
    // Kept tables cost no switch symbol or header, but serve only if they code every symbol of the
    // best parse.
    if (FMode == TMode::Lz && LengthsCover(FLzLengths, frequencies))
        lzKeepBits = CodedBits(frequencies, FLzLengths) + extraBits;

    TAudioChoice audio;
    // Strict comparison keeps the fewest channels on a tie.
    for (int32_t channels = 1; channels <= Rar20::MaxChannels; ++channels) {
        TAudioChoice candidate = PriceAudio(start, end, channels);
        if (candidate.Bits < audio.Bits)
            audio = std::move(candidate);
    }

    // Audio must beat both LZ options strictly; ties go to LZ.
    if (audio.Bits < std::min(lzNewBits, lzKeepBits)) {
        if (!audio.KeepTables) {
            // The switch symbol goes out with the old tables and channel, before SetChannelCount
            // and the new lengths take over.
            WriteSwitchSymbol(first);
            FAudio.SetChannelCount(audio.ChannelCount);
            const int32_t size = audio.ChannelCount * Rar20::AudioSymbols;
            const TTableHeaderPlan plan = PlanTableHeader(
                true, audio.ChannelCount, audio.Lengths.data(), size, PreviousLengthsFor(size));
            WriteHeader(first, plan, audio.Lengths.data(), size);
            FAudioLengths = audio.Lengths;
            FMode = TMode::Audio;
        } else {
            ++FStats.BlocksKeepingTables;
        }
        FStats.AudioBytes[audio.ChannelCount] += end - start;
        std::vector<std::vector<uint16_t>> codes;
        for (int32_t channel = 0; channel < audio.ChannelCount; ++channel) {
            codes.push_back(AssignCanonicalCodes(
                FAudioLengths.data() + channel * Rar20::AudioSymbols, Rar20::AudioSymbols));
        }
        for (const TSegment& segment : segments) {
            TBitWriter& out = outs[segment.Entry];
            // EncodeByte advances the real predictor and channel rotation for each byte written.
            for (uint32_t pos = segment.Start; pos < segment.End; ++pos) {
                const int32_t channel = FAudio.CurrentChannel;
                const uint8_t delta = FAudio.EncodeByte(history[pos]);
                const uint8_t length = FAudioLengths[channel * Rar20::AudioSymbols + delta];
                assert(length != 0);
                out.WriteBits(codes[channel][delta], length);
            }
        }
        // This return leaves FLzState and FPrices as the last LZ block set them.
        return;
    }

    // A tie goes to new tables.
    if (lzNewBits <= lzKeepBits) {
        WriteSwitchSymbol(first);
        WriteHeader(first, lzPlan, lengths.data(), Rar20::LzTableSize);
        FLzLengths = lengths;
        FMode = TMode::Lz;
    } else {
        ++FStats.BlocksKeepingTables;
    }
    // Built after FLzLengths may have changed, so tokens use the tables just sent or those kept.
    const TLzCodeWriter writer(FLzLengths);
    for (size_t index = 0; index < segments.size(); ++index) {
        TBitWriter& out = outs[segments[index].Entry];
        for (const TLzToken& token : tokens[index]) {
            writer.WriteToken(out, token);
            ++FStats.Tokens[static_cast<int32_t>(token.Kind)];
            if (token.Kind == TTokenKind::Recent)
                ++FStats.RecentTokens[token.Value];
        }
    }
    // Commits the match history of the written parse and prices the next block's first pass with
    // the tables now in force.
    FLzState = lzState;
    FPrices = PricesFromLengths(FLzLengths);
    FHavePrices = true;
}

}  // namespace Packer
