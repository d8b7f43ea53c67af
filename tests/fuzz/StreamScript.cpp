/*
 * Turns a short byte script into one or two packed entries and the bytes their decoding must give,
 * with multimedia and LZ blocks mixed. ParseScript reads the script and WriteScript writes it
 * back. RenderScript first expands every block's items with one running byte count for all blocks,
 * assigns each block to the first or second entry and drops empty blocks at an entry's end. It
 * then hands each kept block to one TRenderer. The renderer carries the tables in force, the
 * previous header's lengths, the predictor state and the shared window from block to block, so
 * blocks must be rendered in script order.
 */
#include "StreamScript.h"

#include <algorithm>

#include "AudioPredictor.h"
#include "BitWriter.h"
#include "HuffmanCode.h"
#include "LzTokens.h"
#include "TableHeader.h"

namespace FuzzScript {

namespace {

using Packer::TBitWriter;
namespace Rar20 = Packer::Rar20;

// A block's symbols, expanded from its items.
struct TExpanded {
    std::vector<uint8_t> Deltas;           // multimedia
    std::vector<Packer::TLzToken> Tokens;  // LZ
    bool Empty() const { return Deltas.empty() && Tokens.empty(); }
};

// `produced` counts the bytes of all earlier blocks, so a match's distance stays within
// 1..produced and can reach bytes of earlier blocks. For example, item {10, 0x85} after 100 bytes
// gives length 5 + 5 = 10 and distance 1 + 370 % 100 = 71.
TExpanded Expand(const TBlock& block, size_t& produced) {
    TExpanded expanded;
    for (const TItem& item : block.Items) {
        // An item counts as a match only in LZ blocks, and only once a byte exists to copy.
        // Otherwise the high bit of Repeat is dropped, so {'L', 3} gives four literals and {7,
        // 0x85} at the very start gives six.
        if (block.IsLz() && item.Repeat >= 128 && produced > 0) {
            const uint32_t length = (item.Repeat & 127u) + 5;
            // A match that would pass MaxRenderedBytes ends the whole block's expansion, not just
            // this item.
            if (produced + length > MaxRenderedBytes)
                break;
            const uint32_t distance = 1 + (item.Symbol * 37u) % static_cast<uint32_t>(produced);
            expanded.Tokens.push_back(
                {Packer::TTokenKind::Long, 0, static_cast<uint16_t>(length), distance});
            produced += length;
            continue;
        }
        const size_t count = (item.Repeat & 127u) + 1;
        // Runs are cut short at MaxRenderedBytes, so once the limit is reached every later block
        // expands to nothing.
        for (size_t i = 0; i < count && produced < MaxRenderedBytes; i++, produced++) {
            if (block.IsLz())
                expanded.Tokens.push_back({Packer::TTokenKind::Literal, item.Symbol, 1, 0});
            else
                expanded.Deltas.push_back(item.Symbol);
        }
    }
    return expanded;
}

// Shapes the counts of one code before its lengths are built; `last` is the table switch.
void ApplyShape(uint32_t* frequencies, int32_t count, int32_t last, TTableShape shape) {
    // ShapeEveryCoded adds one to every count so that every symbol gets a code. Other shapes that
    // are not named here leave the counts as they are.
    if (shape == ShapeEveryCoded) {
        for (int32_t s = 0; s < count; s++)
            frequencies[s]++;
    } else if (shape == ShapeDominant) {
        // Raises the largest count far above the rest so that its symbol gets a short code; a
        // count of 3 becomes 4096. On ties the first maximum is chosen.
        uint32_t* top = std::max_element(frequencies, frequencies + count);
        *top = *top * 1024 + 1024;
    } else if (shape == ShapeFlat) {
        for (int32_t s = 0; s < count; s++)
            frequencies[s] = frequencies[s] ? 1 : 0;
    }
    // Without this step, a block with no use of the switch symbol would get no code for it, and
    // the next block's switch could not be written.
    if (frequencies[last] == 0)
        frequencies[last] = 1;  // every table must be able to hand over to the next
}

// A table header for `lengths`, planned greedily: the packer's own planner searches for the
// shortest header, which costs about 10 ms a header of four channels under the sanitizers and
// would slow the fuzzer down to a few runs a second. Zero runs, repeats and plain lengths
// (additions to `previous` when it is given) all occur.
Packer::TTableHeaderPlan PlanHeader(bool multimedia,
                                    int32_t channels,
                                    const std::vector<uint8_t>& lengths,
                                    const uint8_t* previous) {
    Packer::TTableHeaderPlan plan;
    plan.Multimedia = multimedia;
    plan.ChannelCount = multimedia ? channels : 1;
    plan.Delta = previous != nullptr;
    const size_t size = lengths.size();
    auto runFrom = [&](size_t i, uint8_t value) {
        size_t end = i;
        while (end < size && lengths[end] == value)
            end++;
        return end - i;
    };
    // Prefers a zero run, then a repeat of the previous length, then a plain length. Lengths
    // 5,5,5,5,0,0 give: plain 5, symbol 16 with extra 0 covering three fives, then plain 0 twice,
    // since two zeros are too few for 17.
    for (size_t i = 0; i < size;) {
        const size_t zeros = lengths[i] == 0 ? runFrom(i, 0) : 0;
        const size_t repeats = i > 0 ? runFrom(i, lengths[i - 1]) : 0;
        size_t step = 1;
        if (zeros >= 11) {
            step = std::min<size_t>(zeros, 138);
            // Symbol 18 covers 11..138 zeros, and its extra value is the count less 11. Symbol 17
            // below covers 3..10 zeros with the count less 3.
            plan.Items.push_back({18, static_cast<uint8_t>(step - 11)});
        } else if (zeros >= 3) {
            step = std::min<size_t>(zeros, 10);
            plan.Items.push_back({17, static_cast<uint8_t>(step - 3)});
        } else if (repeats >= 3) {
            step = std::min<size_t>(repeats, 6);
            plan.Items.push_back({16, static_cast<uint8_t>(step - 3)});
        } else {
            const uint8_t base = previous ? previous[i] : 0;
            // In a relative header the item holds the change from the previous length, taken mod
            // 16. Length 3 over a previous 7 gives 12.
            plan.Items.push_back({static_cast<uint8_t>((lengths[i] - base) & 15), 0});
        }
        i += step;
    }
    // Extra bits of symbols 16, 17 and 18 in that order. They are wide enough for the largest
    // extras: 3, 7 and 127.
    static const int32_t ExtraBits[3] = {2, 3, 7};
    uint32_t frequencies[Rar20::PreSymbols] = {};
    for (const Packer::TPreCodeItem& item : plan.Items)
        frequencies[item.Symbol]++;
    const std::vector<uint8_t> preLengths =
        Packer::BuildCodeLengths(frequencies, Rar20::PreSymbols, Rar20::MaxCodeLength);
    std::copy(preLengths.begin(), preLengths.end(), plan.PreLengths);
    // A fixed 2 bits, or 4 for multimedia, plus four bits for each precode length. Each item then
    // adds its code length and its extra bits.
    plan.Bits = (multimedia ? 4 : 2) + Rar20::PreSymbols * 4;
    for (const Packer::TPreCodeItem& item : plan.Items)
        plan.Bits += preLengths[item.Symbol] + (item.Symbol >= 16 ? ExtraBits[item.Symbol - 16] : 0);
    return plan;
}

// Writes blocks into per-entry bit streams in script order and records, per entry, the bytes the
// decoder must produce. One window and one predictor are shared by both entries.
class TRenderer {
public:
    explicit TRenderer(size_t entries) : FOuts(entries), FEntries(entries) {}

    // Sends the block's switch symbol and table header into `headerOut`, its symbols into
    // entry `entry`.
    void Block(const TBlock& block, const TExpanded& symbols, size_t headerOut, size_t entry) {
        TBitWriter& header = FOuts[headerOut];
        std::vector<uint8_t> lengths;
        const TTableShape shape = static_cast<TTableShape>(block.Flags >> ShapeShift);
        if (block.IsLz()) {
            Packer::TLzFrequencies frequencies;
            for (const Packer::TLzToken& token : symbols.Tokens)
                Packer::CountToken(token, frequencies);
            ApplyShape(frequencies.Main.data(), Rar20::MainSymbols, Rar20::SymbolNewTable, shape);
            const Packer::TLzLengths lz = Packer::BuildLzLengths(frequencies);
            lengths.assign(lz.begin(), lz.end());
        } else {
            const int32_t channels = block.ChannelCount();
            // Counting works on a copy, so the real predictor only advances when the symbols are
            // written. The copy starts at the current channel so that each delta is counted for
            // the channel that will code it.
            Packer::TAudioState audio = FAudio;
            audio.SetChannelCount(channels);
            std::vector<uint32_t> frequencies(channels * Rar20::AudioSymbols, 0);
            int32_t channel = audio.CurrentChannel;
            for (uint8_t delta : symbols.Deltas) {
                frequencies[channel * Rar20::AudioSymbols + delta]++;
                channel = (channel + 1) % channels;
            }
            for (int32_t c = 0; c < channels; c++) {
                uint32_t* own = frequencies.data() + c * Rar20::AudioSymbols;
                ApplyShape(own, Rar20::AudioSymbols, Rar20::AudioSymbolNewTable, shape);
                const std::vector<uint8_t> channelLengths =
                    Packer::BuildCodeLengths(own, Rar20::AudioSymbols, Rar20::MaxCodeLength);
                lengths.insert(lengths.end(), channelLengths.begin(), channelLengths.end());
            }
        }
        // Sent with the old tables still in FLengths, before they are replaced; reversing these
        // steps would code the switch with the new tables.
        WriteSwitchSymbol(header);
        const int32_t size = static_cast<int32_t>(lengths.size());
        // Past the size of the last header the decoder's kept lengths are the implementer's
        // choice, so a relative header is sent only where they are defined.
        const bool relative = (block.Flags & FlagRelative) && FPreviousSize >= size;
        const Packer::TTableHeaderPlan plan = PlanHeader(!block.IsLz(), block.ChannelCount(),
                                                         lengths, relative ? FPrevious.data() : nullptr);
        Packer::WriteTableHeader(header, plan);
        // Cleared first, so that a shorter table leaves no stale lengths behind its end.
        std::fill(FPrevious.begin(), FPrevious.end(), 0);
        std::copy(lengths.begin(), lengths.end(), FPrevious.begin());
        FPreviousSize = size;
        FLengths = lengths;
        FLz = block.IsLz();
        FStarted = true;
        if (FLz)
            LzSymbols(symbols.Tokens, entry);
        else
            AudioSymbols(block.ChannelCount(), symbols.Deltas, entry);
    }

    std::vector<TEntry> Finish() {
        for (size_t i = 0; i < FEntries.size(); i++)
            FEntries[i].Packed = FOuts[i].TakeBytes();
        return std::move(FEntries);
    }

private:
    // The symbol that ends the tables in force; a fresh decoder reads its first header
    // without one.
    void WriteSwitchSymbol(TBitWriter& out) const {
        if (!FStarted)
            return;
        if (FLz) {
            Packer::TLzLengths lz;
            std::copy_n(FLengths.begin(), lz.size(), lz.begin());
            Packer::TLzCodeWriter(lz).WriteMainSymbol(out, Rar20::SymbolNewTable);
        } else {
            // The switch is coded with the table of the channel the predictor will handle next.
            const uint8_t* lengths = FLengths.data() + FAudio.CurrentChannel * Rar20::AudioSymbols;
            const std::vector<uint16_t> codes =
                Packer::AssignCanonicalCodes(lengths, Rar20::AudioSymbols);
            out.WriteBits(codes[Rar20::AudioSymbolNewTable], lengths[Rar20::AudioSymbolNewTable]);
        }
    }

    void LzSymbols(const std::vector<Packer::TLzToken>& tokens, size_t entry) {
        Packer::TLzLengths lz;
        std::copy_n(FLengths.begin(), lz.size(), lz.begin());
        const Packer::TLzCodeWriter writer(lz);
        for (const Packer::TLzToken& token : tokens) {
            writer.WriteToken(FOuts[entry], token);
            if (token.Kind == Packer::TTokenKind::Literal) {
                Produce(entry, token.Value);
            } else {
                for (uint32_t i = 0; i < token.Length; i++)
                    Produce(entry, FHistory[FHistory.size() - token.Distance]);
            }
        }
    }

    // The packer's predictor gives the delta of a byte; the byte of a delta follows from the
    // prediction, which is the delta of a 0.
    void AudioSymbols(int32_t channels, const std::vector<uint8_t>& deltas, size_t entry) {
        FAudio.SetChannelCount(channels);
        std::vector<std::vector<uint16_t>> codes;
        for (int32_t c = 0; c < channels; c++)
            codes.push_back(Packer::AssignCanonicalCodes(
                FLengths.data() + c * Rar20::AudioSymbols, Rar20::AudioSymbols));
        for (uint8_t delta : deltas) {
            const int32_t channel = FAudio.CurrentChannel;
            Packer::TAudioState probe = FAudio;
            // Probing with 0 on a copy yields the prediction itself. The wanted byte is then the
            // prediction minus the delta: prediction 50 and delta 3 give 47. The real state is
            // then advanced with that byte.
            const uint8_t predicted = probe.EncodeByte(0);
            const uint8_t byte = static_cast<uint8_t>(predicted - delta);
            FAudio.EncodeByte(byte);
            FOuts[entry].WriteBits(codes[channel][delta],
                                   FLengths[channel * Rar20::AudioSymbols + delta]);
            Produce(entry, byte);
        }
    }

    void Produce(size_t entry, uint8_t byte) {
        FHistory.push_back(byte);
        FEntries[entry].Expected.push_back(byte);
    }

    std::vector<TBitWriter> FOuts;
    std::vector<TEntry> FEntries;
    std::vector<uint8_t> FHistory;  // every byte of both entries: the window
    Packer::TAudioState FAudio;
    bool FStarted = false;
    bool FLz = false;
    std::vector<uint8_t> FLengths;  // of the tables in force
    std::vector<uint8_t> FPrevious = std::vector<uint8_t>(Rar20::MaxTableSize, 0);
    int32_t FPreviousSize = 0;
};

}  // namespace

// Each block is a flags byte and an item count, followed by that many two-byte items. A pair cut
// off by the end stops the items early. A lone trailing byte is ignored, and parsing stops after
// MaxBlocks blocks.
TScript ParseScript(const uint8_t* data, size_t size) {
    TScript script;
    size_t pos = 0;
    while (pos + 2 <= size && script.size() < MaxBlocks) {
        TBlock block;
        block.Flags = data[pos];
        const size_t count = data[pos + 1];
        pos += 2;
        for (size_t i = 0; i < count && pos + 2 <= size; i++, pos += 2)
            block.Items.push_back({data[pos], data[pos + 1]});
        script.push_back(std::move(block));
    }
    return script;
}

// Item counts are capped at 255 to fit the count byte, so longer blocks lose their tail and parse
// back shorter.
std::vector<uint8_t> WriteScript(const TScript& script) {
    std::vector<uint8_t> bytes;
    for (const TBlock& block : script) {
        const size_t count = std::min<size_t>(block.Items.size(), 255);
        bytes.push_back(block.Flags);
        bytes.push_back(static_cast<uint8_t>(count));
        for (size_t i = 0; i < count; i++) {
            bytes.push_back(block.Items[i].Symbol);
            bytes.push_back(block.Items[i].Repeat);
        }
    }
    return bytes;
}

std::vector<TEntry> RenderScript(const TScript& script) {
    if (script.empty())
        return {};
    // Which entry each block belongs to, and its symbols.
    std::vector<size_t> entryOf(script.size(), 0);
    std::vector<TExpanded> expanded;
    size_t produced = 0;
    size_t secondStart = script.size();
    for (size_t b = 0; b < script.size(); b++) {
        // Only the first block after block 0 that carries FlagSecondEntry starts the second entry.
        // The flag on block 0 and on any later block is ignored.
        if (b > 0 && secondStart == script.size() && (script[b].Flags & FlagSecondEntry))
            secondStart = b;
        entryOf[b] = b >= secondStart ? 1 : 0;
        expanded.push_back(Expand(script[b], produced));
    }
    const size_t entries = secondStart < script.size() ? 2 : 1;
    // After an entry's last byte the decoder reads one more table header at most (the
    // trailing tables), so blocks without symbols after it are left out; the first block,
    // whose header a fresh decoder reads, always stays.
    std::vector<bool> kept(script.size(), true);
    for (size_t entry = 0; entry < entries; entry++) {
        bool symbolsFollow = false;
        // Walks backwards so that `symbolsFollow` tells whether any later block of the same entry
        // has symbols.
        for (size_t b = script.size(); b-- > 0;) {
            if (entryOf[b] != entry)
                continue;
            if (!expanded[b].Empty())
                symbolsFollow = true;
            else if (!symbolsFollow && b > 0)
                kept[b] = false;
        }
    }
    TRenderer renderer(entries);
    for (size_t b = 0; b < script.size(); b++) {
        if (!kept[b])
            continue;
        // With FlagTrailingHeader, the second entry's first switch and header go into the first
        // entry's stream, so that entry ends on the tables the second one inherits. The second
        // entry's symbols still go to its own stream.
        const bool trailing = b == secondStart && (script[b].Flags & FlagTrailingHeader);
        renderer.Block(script[b], expanded[b], trailing ? 0 : entryOf[b], entryOf[b]);
    }
    return renderer.Finish();
}

}  // namespace FuzzScript
