#pragma once
// A described stream for the decoder target: a short script of blocks (multimedia with one to
// four channels, or LZ), each a list of symbols, that RenderScript turns into valid packed data
// with the packer's own pieces (its predictor, code lengths, table headers and bit writer),
// together with the bytes the decoder must give back. Every script renders to a valid stream:
// the tables are built from the symbols a block sends, so byte-level mutations of a script vary
// deltas, symbols, channel counts and table shapes without ever breaking a table. Raw packed
// bytes, mutated as they are, mostly break the first table header and never get that far.
//
// Script bytes, block after block (a block or item cut short by the end is dropped):
//   flags     bits 0-1  channel count - 1 (multimedia blocks)
//             bit 2     an LZ block: items are literals, or matches back into the window
//             bit 3     code lengths relative to the previous header where the format allows
//             bit 4     the block starts the second entry, solid (ignored on the first block)
//             bit 5     with bit 4: its table header ends the first entry instead (the trailing
//                       tables that a solid archive hands over)
//             bits 6-7  table shape: 0 counted, 1 every symbol coded, 2 one symbol dominant,
//                       3 every used symbol alike
//   count     items that follow, 0..255
//   items     2 bytes each: Symbol, Repeat.
//             multimedia: the delta Symbol, sent Repeat + 1 times (round the channels)
//             LZ: Repeat < 128: the literal Symbol, Repeat + 1 times; otherwise a match of
//             length (Repeat & 127) + 5 at distance 1 + (Symbol * 37) % (bytes so far)

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace FuzzScript {

constexpr uint8_t FlagChannelMask = 0x03;
constexpr uint8_t FlagLz = 0x04;
constexpr uint8_t FlagRelative = 0x08;
constexpr uint8_t FlagSecondEntry = 0x10;
constexpr uint8_t FlagTrailingHeader = 0x20;
constexpr int32_t ShapeShift = 6;
enum TTableShape : uint8_t { ShapeCounted, ShapeEveryCoded, ShapeDominant, ShapeFlat };

// Output beyond this is not rendered: a little more than the window, so that a stream can
// wrap it round (a run stopping at the window's end, the flush in two parts).
constexpr size_t MaxRenderedBytes = 1200 * 1024;
constexpr size_t MaxBlocks = 64;

struct TItem {
    uint8_t Symbol;
    uint8_t Repeat;
};

struct TBlock {
    uint8_t Flags = 0;
    std::vector<TItem> Items;

    int32_t ChannelCount() const { return (Flags & FlagChannelMask) + 1; }
    bool IsLz() const { return (Flags & FlagLz) != 0; }
};

using TScript = std::vector<TBlock>;

// Any bytes are a script; at most MaxBlocks blocks are read.
TScript ParseScript(const uint8_t* data, size_t size);
std::vector<uint8_t> WriteScript(const TScript& script);

struct TEntry {
    std::vector<uint8_t> Packed;
    std::vector<uint8_t> Expected;  // the bytes the decoder must produce
};

// One entry, or two when a block starts the second one (it continues the first, solid).
std::vector<TEntry> RenderScript(const TScript& script);

}  // namespace FuzzScript
