#pragma once
// Turns the packed data of one RAR 2.0 entry back into its bytes: canonical Huffman codes whose
// lengths travel in the data, LZ77 over a 1 MB ring window with a history of recent distances,
// and the multimedia mode (AudioDecoder) that a table header can switch on. Also copies stored
// entries. All state is process-wide: the driver sets the per-entry state before each call, and
// a solid entry goes on from the window, tables and histories that the entry before it left.
// Nothing here detects corrupt data; a damaged entry shows as a wrong checksum, and the decoder
// still never leaves its buffers, never loops forever and never writes past the entry's size.

#include <cstdint>

#include "AudioDecoder.h"
#include "Streams.h"

// Per-entry state, set by the driver before each CopyStored or DecodeEntry.
extern TAbstractStream* PackedSource;  // stands at the entry's first packed byte
extern TAbstractStream* UnpackedSink;
extern int32_t PackedLeft;    // packed bytes of the entry not yet read
extern int32_t UnpackedLeft;  // bytes still to produce
extern uint32_t OutputCrc;    // running checksum: 0xFFFFFFFF at the start, 0 for old archives
extern bool SkipOutputCrc;    // WriteUnpacked leaves OutputCrc alone
extern bool DiscardOutput;    // WriteUnpacked writes nothing but reports the bytes as written

// The window is the 1 MB work buffer, used as a ring. Every distance the format can express
// (at most 0x100000) lies inside it, so masking is the whole bounds check.
constexpr uint32_t WindowSize = 0x100000;
constexpr uint32_t WindowMask = WindowSize - 1;

constexpr int32_t InputBufferSize = 8192;
constexpr int32_t StoredChunkSize = 0x7F00;

// Alphabets.
constexpr int32_t MainSymbols = 298;   // literals, matches, control symbols
constexpr int32_t DistSymbols = 48;    // distance slots of long matches
constexpr int32_t RepeatSymbols = 28;  // length slots of matches at a recent distance
constexpr int32_t AudioSymbols = 257;  // deltas 0..255, 256 = new table header
constexpr int32_t PreSymbols = 19;     // code lengths 0..15 and the runs 16, 17, 18
constexpr int32_t LzTableSize = MainSymbols + DistSymbols + RepeatSymbols;
constexpr int32_t MaxTableSize = MaxChannels * AudioSymbols;  // the longest table header
constexpr int32_t MaxTableSymbols = MainSymbols;              // the largest single alphabet

// Symbols of MainTable beyond the literals.
constexpr uint32_t RepeatLastMatch = 256;
constexpr uint32_t FirstRecentMatch = 257;  // 257..260: 1st..4th most recent distance
constexpr uint32_t FirstShortMatch = 261;   // 261..268: length 2, short distance slots
constexpr uint32_t NewTableHeader = 269;
constexpr uint32_t FirstLongMatch = 270;  // 270..297: length slots, distance from DistTable
constexpr uint32_t AudioNewTableHeader = 256;

// A canonical Huffman code ready for decoding.
struct TDecodeTable {
    uint32_t SymbolCount;
    // Limits[L]: first left-justified 16-bit code value beyond all codes of length <= L,
    // capped at 0xFFFF; Limits[0] = 0. Never decreasing.
    uint32_t Limits[16];
    uint32_t Starts[16];  // index in Symbols of the first symbol with code length L
    // The symbols with a code, by length and then by value. Slots beyond them keep what an
    // earlier table left there; a code beyond an incomplete set decodes to such a slot.
    uint32_t Symbols[MaxTableSymbols];
};

// Decoder state, process-wide and carried from one solid entry to the next.
extern TDecodeTable MainTable;
extern TDecodeTable DistTable;
extern TDecodeTable RepeatTable;
extern TDecodeTable AudioTables[MaxChannels];  // one per multimedia channel
extern TDecodeTable PreTable;
extern uint8_t PrevLengths[MaxTableSize];  // code lengths of the previous table header
extern uint32_t RecentDistances[4];        // ring of the last four match distances
extern uint32_t RecentIndex;               // distances pushed, used modulo 4
extern uint32_t LastMatchDistance;
extern uint32_t LastMatchLength;
extern uint32_t MatchDistance;  // the match in progress
extern uint32_t MatchLength;
extern uint32_t Symbol;  // last decoded symbol
extern uint8_t* SlideWindow;
extern uint32_t WindowPos;   // next byte to produce
extern uint32_t FlushedPos;  // first byte not yet written out
extern int32_t InputEnd;     // bytes of the input buffer that hold packed data

// Decodes the current entry into `window` (the 1 MB work buffer) and writes it out through
// WriteUnpacked. `solid`: the entry continues the previous entry's decoder state, which was
// decoded into the same window.
void DecodeEntry(uint8_t* window, bool solid);
// Copies a stored entry: at most UnpackedLeft bytes; packed bytes beyond are read and dropped.
void CopyStored();
// Reads up to `count` packed bytes of the entry; the count read, 0 at the end or on failure.
int32_t ReadPacked(void* buffer, int32_t count);
// Writes `count` unpacked bytes and checksums exactly the bytes written; returns their count.
int32_t WriteUnpacked(const uint8_t* buffer, int32_t count);

// Bit input, most significant bit first.
uint32_t PeekBits();  // the next 16 bits, not consumed
void SkipBits(int32_t count);
uint32_t ReadBits(int32_t count);  // an unsigned number of 0..16 bits
void FillInput(bool initial);      // initial: a fresh buffer; otherwise the refill
int32_t InputPos();                // index of the byte holding the next unread bit
int32_t BitOffset();               // bits of that byte already used, 0..7

void ReadCodeLengths();
void BuildDecodeTable(const uint8_t* lengths, TDecodeTable& table, int32_t count);
uint32_t DecodeSymbol(const TDecodeTable& table);
void CopyMatch();
void FlushWindow();
void ReadTrailingTables();
void ResetDecoder(bool solid);
