#pragma once
// Turns entries into RAR 2.0 packed data. The encoder mirrors the decoder's state (window,
// match history, tables, multimedia predictor), so entries of a solid archive can go through
// one encoder and continue where the entry before left the decoder.
//
// Each entry is cut into blocks; for each block the encoder prices an LZ parse and the
// multimedia mode with one to four channels, and sends whichever is smaller, keeping the
// tables it has when they still serve and sending a new table header otherwise.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "AudioPredictor.h"
#include "BitWriter.h"
#include "LzParser.h"
#include "LzTokens.h"
#include "MatchFinder.h"
#include "TableHeader.h"

namespace Packer {

// Effort of the encoder: 1 fastest .. 5 smallest. The archive's method byte is 0x30 + level.
constexpr int32_t MinLevel = 1;
constexpr int32_t MaxLevel = 5;
constexpr int32_t DefaultLevel = 3;

struct TEncoderSettings {
    int32_t ChainDepth;   // hash-chain links followed per position
    uint32_t NiceLength;  // a match this long is taken without further search
    int32_t Passes;       // parses per block, each priced with the codes of the one before
};
TEncoderSettings SettingsForLevel(int32_t level);

// What the encoder sent, for tests and figures.
struct TEncodeStats {
    uint64_t Tokens[5] = {};        // by TTokenKind
    uint64_t RecentTokens[4] = {};  // by which latest distance
    uint64_t AudioBytes[5] = {};    // by channel count, 1..4
    uint32_t TableHeaders = 0;      // every header, the first of each fresh entry included
    uint32_t RelativeHeaders = 0;   // headers sent as additions to the previous lengths
    uint32_t PreCodeRuns[3] = {};   // pre-code symbols 16, 17, 18 in all headers
    uint32_t BlocksKeepingTables = 0;
};

// Bytes of input per block: with 48 KB, texts and binaries came out about 0.3% smaller than with
// 24 or 96 KB. A multiple of 12, so that blocks keep the byte rotation of every channel count
// (1..4) aligned with the data.
constexpr uint32_t BlockSize = 12 * 4096;
// In a solid archive an entry at least this long starts a block of its own, with tables made
// for it; smaller entries in a row share blocks and tables.
constexpr uint32_t MinOwnBlock = 16384;

class TRar20Encoder {
public:
    explicit TRar20Encoder(int32_t level);

    // Packed data of one entry for a decoder that starts afresh. `progress` gets the bytes
    // done so far.
    std::vector<uint8_t> EncodeEntry(std::span<const uint8_t> data,
                                     const std::function<void(uint64_t)>& progress = {});
    // Packed data of each entry of a solid archive: the first starts a fresh decoder, each
    // later one continues the decoder state the one before left. Small entries share blocks,
    // so their tables are sent once for all of them. `progress` gets the bytes done so far.
    std::vector<std::vector<uint8_t>> EncodeSolidEntries(
        const std::vector<std::span<const uint8_t>>& entries,
        const std::function<void(uint64_t)>& progress = {});
    // Totals over every entry encoded so far.
    const TEncodeStats& Stats() const { return FStats; }

private:
    enum class TMode { None, Lz, Audio };  // what the decoder's current tables are

    struct TAudioChoice {
        int32_t ChannelCount = 0;
        uint64_t Bits = UINT64_MAX;
        bool KeepTables = false;
        std::vector<uint8_t> Lengths;  // ChannelCount * 257
    };

    // A stretch of one entry inside a block; a block's segments are contiguous in FHistory.
    struct TSegment {
        size_t Entry;
        uint32_t Start;
        uint32_t End;
    };

    void Reset(uint64_t expectedSize);
    // Sends one block into the writers of the entries its segments belong to: a new table
    // header (if any) at the start of the first segment, then each segment's symbols.
    void EncodeBlock(std::vector<TBitWriter>& outs, const std::vector<TSegment>& segments);
    TAudioChoice PriceAudio(uint32_t start, uint32_t end, int32_t channelCount) const;
    const uint8_t* PreviousLengthsFor(int32_t tableSize) const;
    uint32_t SwitchSymbolBits() const;
    void WriteSwitchSymbol(TBitWriter& out) const;
    // Sends a header and records its lengths as the base of a later relative header.
    void WriteHeader(TBitWriter& out,
                     const TTableHeaderPlan& plan,
                     const uint8_t* lengths,
                     int32_t size);

    TEncoderSettings FSettings;
    std::vector<uint8_t> FHistory;  // every byte the decoder has produced since its reset
    std::unique_ptr<TMatchFinder> FFinder;
    TLzParser FParser;
    TLzHistory FLzState;
    TAudioState FAudio;

    TMode FMode = TMode::None;
    TLzLengths FLzLengths{};
    std::vector<uint8_t> FAudioLengths;  // ChannelCount * 257 while in audio mode
    TLzPrices FPrices;
    bool FHavePrices = false;
    // The lengths of the last table header, as the decoder keeps them for a relative header;
    // only the first FPreviousSize of them are known to match.
    std::vector<uint8_t> FPreviousLengths;
    int32_t FPreviousSize = 0;
    TEncodeStats FStats;
};

}  // namespace Packer
