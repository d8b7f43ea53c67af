#pragma once
// Turns the packed data of one RAR 2.0 entry back into its bytes: canonical Huffman codes whose
// lengths travel in the data, LZ77 over a 1 MB ring window with a history of recent distances,
// and the multimedia mode (TAudioDecoder) that a table header can switch on. Also copies stored
// entries. One TLzDecoder holds all of it: tables, window, bit input, histories and audio
// state. The caller sets the per-entry state (StartEntry) before each CopyStored or
// DecodeEntry, and a solid entry goes on from the window, tables and histories that the entry
// before it left in the same object.
// Nothing here detects corrupt data; a damaged entry shows as a wrong checksum, and the decoder
// still never leaves its buffers, never loops forever and never writes past the entry's size.

#include <cstdint>
#include <memory>

#include "AudioDecoder.h"
#include "Checksum.h"
#include "DecodeTable.h"
#include "Rar20Definitions.h"

class TAbstractStream;
class TExtractHost;

constexpr int32_t InputBufferSize = 8192;
constexpr int32_t StoredChunkSize = 0x7F00;
// The bit buffer loads 8 bytes at a time, up to 15 bytes past the last bit used.
constexpr int32_t InputPadding = 16;

class TLzDecoder {
public:
    TLzDecoder() = default;
    TLzDecoder(const TLzDecoder&) = delete;
    TLzDecoder& operator=(const TLzDecoder&) = delete;

    // The 1 MB window (zeroed) and the stored copy's chunk; false when there is no memory.
    bool AllocateWindow();
    // Whoever writes into the window other than the decoder says so, so that the next fresh
    // entry clears the whole window again.
    void MarkWindowWritten() { FWindowUsed = WindowSize; }

    // The per-entry state: packed bytes come from `source`, unpacked ones go to `sink` (null
    // only with DiscardOutput), the checksum starts afresh, the outcome and both flags are
    // cleared.
    void StartEntry(TAbstractStream* source,
                    TAbstractStream* sink,
                    uint32_t packedSize,
                    uint32_t unpackedSize);
    // Decodes the current entry into the window and writes it out.
    // `solid`: the entry continues the previous entry's decoder state. Needs the window.
    void DecodeEntry(bool solid);
    // StartEntry, then DecodeEntry.
    void DecodeEntry(TAbstractStream& source,
                     TAbstractStream& sink,
                     uint32_t packedSize,
                     uint32_t unpackedSize,
                     bool solid);
    // Copies a stored entry: at most its unpacked size; packed bytes beyond are read and
    // dropped. Needs the window (for its chunk buffer); leaves the window itself alone.
    void CopyStored();

    // Receives progress and is asked about stopping while an entry is decoded; may be null.
    TExtractHost* Host = nullptr;
    // FormatOld: the rotating sum; otherwise CRC-32.
    int32_t ChecksumFormat = FormatRar20;
    // Set after StartEntry: the entry's bytes are produced but not written (an entry decoded
    // only to keep a solid archive's state in step, or verified), and not checksummed either.
    bool DiscardOutput = false;  // reports the bytes as written
    bool SkipOutputCrc = false;  // OutputCrc is left alone

    // The outcome of the current entry.
    int64_t ProducedSize = 0;         // bytes handed to the sink (or discarded) so far
    uint32_t OutputCrc = 0xFFFFFFFF;  // running checksum: 0xFFFFFFFF at the start, 0 for old
    bool WriteFailed = false;         // the sink took fewer bytes than it was given
    bool Stopped = false;             // the host asked to stop: the entry ended early on purpose

protected:
    // The decoder's steps and state, one by one: for the tests that check them (which derive
    // from the decoder to reach them); callers use the public part only.

    // Reads up to `count` packed bytes of the entry; the count read, 0 at the end or on failure.
    int32_t ReadPacked(void* buffer, int32_t count);
    // Writes `count` unpacked bytes and checksums exactly the bytes written; returns their
    // count. A short write sets WriteFailed.
    int32_t WriteUnpacked(const uint8_t* buffer, int32_t count);

    // Bit input, most significant bit first.
    uint32_t PeekBits();  // the next 16 bits, not consumed
    void SkipBits(int32_t count);
    uint32_t ReadBits(int32_t count);  // an unsigned number of 0..16 bits
    void FillInput(bool initial);      // initial: a fresh buffer; otherwise the refill
    int32_t InputPos() const;          // index of the byte holding the next unread bit
    int32_t BitOffset() const;         // bits of that byte already used, 0..7

    void ReadCodeLengths();
    uint32_t DecodeSymbol(const TDecodeTable& table);
    void FlushWindow();
    void ReadTrailingTables();
    void ResetDecoder(bool solid);

    // Per-entry state.
    TAbstractStream* PackedSource = nullptr;  // stands at the entry's first packed byte
    TAbstractStream* UnpackedSink = nullptr;
    // Sizes run to 4 GiB - 1, so the counts are 64-bit: none of them ever turns negative.
    int64_t PackedLeft = 0;    // packed bytes of the entry not yet read
    int64_t UnpackedLeft = 0;  // bytes still to produce
    int64_t EntrySize = 0;     // the entry's unpacked size, for progress

    // Decoder state, carried from one solid entry to the next.
    TDecodeTable MainTable{};
    TDecodeTable DistTable{};
    TDecodeTable RepeatTable{};
    TDecodeTable AudioTables[MaxChannels]{};  // one per multimedia channel
    TDecodeTable PreTable{};
    uint8_t PrevLengths[MaxTableSize] = {};  // code lengths of the previous table header
    uint32_t RecentDistances[4] = {};        // ring of the last four match distances
    uint32_t RecentIndex = 0;                // distances pushed, used modulo 4
    uint32_t LastMatchDistance = 0;
    uint32_t LastMatchLength = 0;
    uint8_t* SlideWindow = nullptr;  // the window, WindowSize bytes used as a ring
    uint32_t WindowPos = 0;          // next byte to produce
    uint32_t FlushedPos = 0;         // first byte not yet written out
    int32_t InputEnd = 0;            // bytes of the input buffer that hold packed data
    TAudioDecoder Audio;
    uint8_t InputBuffer[InputBufferSize + InputPadding] = {};

private:
    // The main loop's hot state, which a run keeps in locals while it goes on: where the next
    // byte goes, the bytes still to produce, and the bit buffer.
    struct TLoopState {
        uint32_t Pos;
        int64_t Left;
        uint64_t Bits;
        int32_t BitCount;
        int32_t FetchPos;
    };
    TLoopState LoadLoopState() const {
        return {WindowPos, UnpackedLeft, FBitBuffer, FBitCount, FFetchPos};
    }
    void StoreLoopState(const TLoopState& state) {
        WindowPos = state.Pos;
        UnpackedLeft = state.Left;
        FBitBuffer = state.Bits;
        FBitCount = state.BitCount;
        FFetchPos = state.FetchPos;
    }

    int32_t BitPosition() const { return FFetchPos * 8 - FBitCount; }
    void LoadBitBuffer();
    void SetInputPosition(int32_t bytePos, int32_t bitOffset);
    void UpdateInputCheckPos();
    void WriteWindowPart(uint32_t from, uint32_t count);
    bool WindowNearlyFull() const;
    int32_t SafeSteps() const;
    void DecodeLzRun();
    void DecodeAudioRun();
    bool ServiceMainLoop();
    void ReportProgress(int64_t remaining);
    bool HostWantsStop();  // sets Stopped once the host asked

    // The bit buffer: FBitBuffer holds the next FBitCount unread bits, left-justified, so that
    // a symbol and its extra bits come out of one word instead of re-reading bytes; FFetchPos
    // is the next byte of InputBuffer to load into it. The input position proper is derived
    // from these.
    uint64_t FBitBuffer = 0;
    int32_t FBitCount = 0;
    int32_t FFetchPos = 0;
    // Position past which the main loop must leave its fast path for the input: a refill is
    // due, or the packed data is used up. Kept as min(MainStepRefillPos, InputEnd).
    int32_t FInputCheckPos = 0;

    // Bytes of the window from its start that entries have written since it was last zeroed:
    // a fresh entry must find the window all zeros, and clearing just these costs a fraction
    // of clearing 1 MB for each of many small entries. Decoding fills the window from 0
    // onwards and never writes past the bytes it produces.
    uint32_t FWindowUsed = 0;
    std::unique_ptr<uint8_t[]> FWindow;
    std::unique_ptr<uint8_t[]> FStoredChunk;
};
