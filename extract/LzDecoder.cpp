#include "LzDecoder.h"

#include <cassert>
#include <cstring>
#include <new>

#include "ExtractHost.h"
#include "Streams.h"

namespace {

// The input buffer is refilled by position, never by bit count: 32 bytes are carried over to
// the front, which always holds every unread bit because a refill happens only once the
// position has passed one of these thresholds, and no step reads more than the margin left.
constexpr int32_t InputCarry = 32;
constexpr int32_t MainStepRefillPos = 8162;    // a main-loop step uses at most 51 bits
constexpr int32_t HeaderRefillPos = 8167;      // a header's fixed part: 4 + 19 * 4 bits
constexpr int32_t CodeLengthRefillPos = 8187;  // one code length: at most 15 + 7 bits

// Room that must stay free ahead of WindowPos before unwritten bytes would be overwritten:
// the longest match is 260 bytes, and one more step may follow before the next check.
constexpr uint32_t FlushMargin = 270;
constexpr int32_t ProgressMask = 0xFFF;

}  // namespace

void TLzDecoder::LoadBitBuffer() {
    while (FBitCount <= 24) {
        assert(FFetchPos < InputBufferSize + InputPadding);
        FBitBuffer |= static_cast<uint32_t>(InputBuffer[FFetchPos++]) << (24 - FBitCount);
        FBitCount += 8;
    }
}

// Moves the input to a byte and bit; the bit buffer loads from there when next needed.
void TLzDecoder::SetInputPosition(int32_t bytePos, int32_t bitOffset) {
    FFetchPos = bytePos;
    FBitBuffer = 0;
    FBitCount = 0;
    if (bitOffset > 0)
        SkipBits(bitOffset);
}

void TLzDecoder::UpdateInputCheckPos() {
    FInputCheckPos = InputEnd < MainStepRefillPos ? InputEnd : MainStepRefillPos;
}

void TLzDecoder::WriteWindowPart(uint32_t from, uint32_t count) {
    if (count > 0)
        WriteUnpacked(SlideWindow + from, static_cast<int32_t>(count));
}

// Little room is left ahead of WindowPos before bytes not yet written out. With nothing left
// to write, FlushedPos equals WindowPos and the subtraction wraps to a large value.
bool TLzDecoder::WindowNearlyFull() const {
    return ((FlushedPos - WindowPos) & WindowMask) - 1 < FlushMargin - 1;
}

namespace {

// Writes a table header's run of `count` equal lengths from lengths[i], cut at tableSize.

void FillLengthRun(uint8_t* lengths, int32_t& i, int32_t tableSize, uint32_t count, uint8_t value) {
    for (; count > 0 && i < tableSize; count--, i++)
        lengths[i] = value;
}

}  // namespace

void TLzDecoder::ReadMatchLength(uint32_t slot, uint32_t bias) {
    assert(slot < RepeatSymbols);
    MatchLength = LengthBase[slot] + bias + ReadBits(LengthExtra[slot]);
}

// One step in LZ mode: a literal, a match or a table header.
void TLzDecoder::DecodeLzStep() {
    uint32_t symbol = DecodeSymbol(MainTable);
    if (symbol < 256) {
        SlideWindow[WindowPos] = static_cast<uint8_t>(symbol);
        WindowPos = (WindowPos + 1) & WindowMask;
        UnpackedLeft--;
        return;
    }
    if (symbol >= FirstLongMatch) {
        ReadMatchLength(symbol - FirstLongMatch, 3);
        uint32_t slot = DecodeSymbol(DistTable);
        assert(slot < DistSymbols);
        MatchDistance = DistanceBase[slot] + 1 + ReadBits(DistanceExtra[slot]);
        if (MatchDistance >= LongerStillFrom)
            MatchLength++;
        if (MatchDistance >= LongerFrom)
            MatchLength++;
        CopyMatch();
        return;
    }
    if (symbol == NewTableHeader) {
        ReadCodeLengths();
        return;
    }
    if (symbol == RepeatLastMatch) {
        MatchLength = LastMatchLength;
        MatchDistance = LastMatchDistance;
        CopyMatch();
        return;
    }
    if (symbol < FirstShortMatch) {
        MatchDistance = RecentDistances[(RecentIndex - (symbol - RepeatLastMatch)) & 3];
        ReadMatchLength(DecodeSymbol(RepeatTable), 2);
        if (MatchDistance >= LongerStillFrom)
            MatchLength++;
        if (MatchDistance >= LongerFrom)
            MatchLength++;
        if (MatchDistance >= RecentLongerFrom)
            MatchLength++;
        CopyMatch();
        return;
    }
    uint32_t slot = symbol - FirstShortMatch;
    assert(slot < 8);
    MatchDistance = ShortDistBase[slot] + 1 + ReadBits(ShortDistExtra[slot]);
    MatchLength = 2;
    CopyMatch();
}

// One step in multimedia mode: a byte of the current channel, or a table header.
void TLzDecoder::DecodeAudioStep() {
    uint32_t symbol = DecodeSymbol(AudioTables[Audio.CurrentChannel]);
    if (symbol == AudioNewTableHeader) {
        ReadCodeLengths();
        return;
    }
    SlideWindow[WindowPos] = Audio.PredictAudioByte(symbol);
    WindowPos = (WindowPos + 1) & WindowMask;
    if (++Audio.CurrentChannel >= Audio.ChannelCount)
        Audio.CurrentChannel = 0;
    UnpackedLeft--;
}

// The slow path of the main loop: progress, refills, the end of the packed data, and writing
// out the window. False when the entry cannot go on.
bool TLzDecoder::ServiceMainLoop() {
    if ((UnpackedLeft & ProgressMask) == 0)
        ReportProgress(UnpackedLeft);
    if (InputPos() > MainStepRefillPos)
        FillInput(false);
    // Valid data never uses bits beyond its end. Decoding whatever an exhausted buffer holds
    // could go on forever (stale bytes that decode to table headers produce no output), so a
    // damaged entry ends here, short; its checksum then fails.
    if (InputPos() > InputEnd)
        return false;
    if (WindowNearlyFull())
        FlushWindow();
    return true;
}

int32_t TLzDecoder::ReadPacked(void* buffer, int32_t count) {
    if (count > PackedLeft)
        count = PackedLeft;
    if (count <= 0)
        return 0;
    int32_t read = PackedSource->Read(buffer, count);
    if (read <= 0)
        return 0;
    assert(read <= count);
    PackedLeft -= read;
    return read;
}

int32_t TLzDecoder::WriteUnpacked(const uint8_t* buffer, int32_t count) {
    int32_t written = count;
    if (!DiscardOutput)
        written = UnpackedSink->Write(buffer, count);
    if (written < 0)
        written = 0;
    if (written < count)
        WriteFailed = true;
    if (!SkipOutputCrc)
        OutputCrc = UpdateChecksum(OutputCrc, buffer, written, ChecksumFormat);
    return written;
}

int32_t TLzDecoder::InputPos() const {
    return BitPosition() >> 3;
}

int32_t TLzDecoder::BitOffset() const {
    return BitPosition() & 7;
}

uint32_t TLzDecoder::PeekBits() {
    if (FBitCount < 16)
        LoadBitBuffer();
    return FBitBuffer >> 16;
}

void TLzDecoder::SkipBits(int32_t count) {
    assert(count >= 0 && count <= 16);
    if (FBitCount < count)
        LoadBitBuffer();
    FBitBuffer <<= count;
    FBitCount -= count;
}

uint32_t TLzDecoder::ReadBits(int32_t count) {
    if (count == 0)
        return 0;
    uint32_t value = PeekBits() >> (16 - count);
    SkipBits(count);
    return value;
}

void TLzDecoder::FillInput(bool initial) {
    if (initial) {
        int32_t bitOffset = BitOffset();
        InputEnd = ReadPacked(InputBuffer, InputBufferSize);
        SetInputPosition(0, bitOffset);
    } else {
        int32_t pos = InputPos();
        int32_t bitOffset = BitOffset();
        assert(pos > InputBufferSize - InputCarry && pos < InputBufferSize);
        std::memmove(InputBuffer, InputBuffer + InputBufferSize - InputCarry, InputCarry);
        // Packed bytes among the carried ones: all of them unless the data ended earlier.
        int32_t carriedData = InputEnd - (InputBufferSize - InputCarry);
        if (carriedData < 0)
            carriedData = 0;
        int32_t read = ReadPacked(InputBuffer + InputCarry, InputBufferSize - InputCarry);
        // With nothing more to read, InputEnd still marks where the carried data ends, so that
        // the tail of the entry (and a table header handed on at its end) is still read.
        InputEnd = read > 0 ? read + InputCarry : carriedData;
        SetInputPosition(pos & (InputCarry - 1), bitOffset);
    }
    UpdateInputCheckPos();
}

void BuildDecodeTable(const uint8_t* lengths, TDecodeTable& table, int32_t count) {
    assert(count > 0 && count <= MaxTableSymbols);
    uint32_t lengthCount[16] = {};
    for (int32_t i = 0; i < count; i++)
        lengthCount[lengths[i] & 15]++;
    lengthCount[0] = 0;

    uint32_t nextSlot[16];
    uint32_t codes = 0;
    table.Limits[0] = 0;
    table.Starts[0] = 0;
    for (int32_t length = 1; length < 16; length++) {
        codes = 2 * (codes + lengthCount[length]);
        uint32_t limit = codes << (15 - length);
        table.Limits[length] = limit < 0xFFFF ? limit : 0xFFFF;
        table.Starts[length] = table.Starts[length - 1] + lengthCount[length - 1];
        nextSlot[length] = table.Starts[length];
    }
    for (int32_t i = 0; i < count; i++) {
        uint32_t length = lengths[i] & 15;
        if (length != 0)
            table.Symbols[nextSlot[length]++] = static_cast<uint32_t>(i);
    }
    table.SymbolCount = static_cast<uint32_t>(count);
}

uint32_t TLzDecoder::DecodeSymbol(const TDecodeTable& table) {
    uint32_t bits = PeekBits() & 0xFFFE;
    // The smallest length whose limit lies beyond the bits, 15 when none of 1..14 does. Limits
    // never decrease, so four halvings find it.
    int32_t low = 1;
    int32_t high = 15;
    while (low < high) {
        int32_t middle = (low + high) / 2;
        if (bits < table.Limits[middle])
            high = middle;
        else
            low = middle + 1;
    }
    int32_t length = low;
    SkipBits(length);
    uint32_t index = table.Starts[length] + ((bits - table.Limits[length - 1]) >> (16 - length));
    if (index >= table.SymbolCount)
        index = 0;
    Symbol = table.Symbols[index];
    return Symbol;
}

void TLzDecoder::ReadCodeLengths() {
    if (InputPos() > HeaderRefillPos)
        FillInput(false);
    uint32_t header = PeekBits();
    Audio.MultimediaMode = (header & 0x8000) != 0;
    if ((header & 0x4000) == 0)  // otherwise the new lengths are added to the previous ones
        std::memset(PrevLengths, 0, sizeof PrevLengths);
    SkipBits(2);

    int32_t tableSize = LzTableSize;
    if (Audio.MultimediaMode) {
        Audio.ChannelCount = static_cast<int32_t>((header >> 12) & 3) + 1;
        if (Audio.CurrentChannel >= Audio.ChannelCount)
            Audio.CurrentChannel = 0;
        SkipBits(2);
        tableSize = Audio.ChannelCount * AudioSymbols;
    }

    uint8_t preLengths[PreSymbols];
    for (uint8_t& length : preLengths)
        length = static_cast<uint8_t>(ReadBits(4));
    BuildDecodeTable(preLengths, PreTable, PreSymbols);

    // Lengths past this header's table stay 0, and so become 0 in PrevLengths.
    uint8_t lengths[MaxTableSize] = {};
    for (int32_t i = 0; i < tableSize;) {
        if (InputPos() > CodeLengthRefillPos)
            FillInput(false);
        uint32_t symbol = DecodeSymbol(PreTable);
        if (symbol < 16) {
            lengths[i] = static_cast<uint8_t>((PrevLengths[i] + symbol) & 15);
            i++;
        } else if (symbol == 16) {
            // At the first position there is nothing to repeat: it repeats a length of 0.
            uint8_t previous = i > 0 ? lengths[i - 1] : 0;
            FillLengthRun(lengths, i, tableSize, 3 + ReadBits(2), previous);
        } else if (symbol == 17) {
            FillLengthRun(lengths, i, tableSize, 3 + ReadBits(3), 0);
        } else {
            assert(symbol == 18);
            FillLengthRun(lengths, i, tableSize, 11 + ReadBits(7), 0);
        }
    }

    if (Audio.MultimediaMode) {
        for (int32_t channel = 0; channel < Audio.ChannelCount; channel++)
            BuildDecodeTable(lengths + channel * AudioSymbols, AudioTables[channel], AudioSymbols);
    } else {
        BuildDecodeTable(lengths, MainTable, MainSymbols);
        BuildDecodeTable(lengths + MainSymbols, DistTable, DistSymbols);
        BuildDecodeTable(lengths + MainSymbols + DistSymbols, RepeatTable, RepeatSymbols);
    }
    std::memcpy(PrevLengths, lengths, sizeof PrevLengths);
}

void TLzDecoder::CopyMatch() {
    RecentDistances[RecentIndex & 3] = MatchDistance;
    RecentIndex++;
    LastMatchDistance = MatchDistance;
    LastMatchLength = MatchLength;

    // A match that runs past the end of the entry (damaged data) is cut there, so an entry
    // never gets more than its size.
    assert(UnpackedLeft >= 0 && MatchLength <= LongestMatch);
    uint32_t count = MatchLength;
    if (count > static_cast<uint32_t>(UnpackedLeft) + 1)
        count = static_cast<uint32_t>(UnpackedLeft) + 1;
    UnpackedLeft -= static_cast<int32_t>(MatchLength);

    // Byte by byte, so that a distance shorter than the length repeats the last bytes.
    uint32_t from = (WindowPos - MatchDistance) & WindowMask;
    if (from + count <= WindowSize && WindowPos + count <= WindowSize) {  // neither wraps
        uint8_t* out = SlideWindow + WindowPos;
        const uint8_t* in = SlideWindow + from;
        for (uint32_t i = 0; i < count; i++)
            out[i] = in[i];
    } else {
        uint32_t to = WindowPos;
        for (uint32_t i = 0; i < count; i++) {
            SlideWindow[to] = SlideWindow[from];
            to = (to + 1) & WindowMask;
            from = (from + 1) & WindowMask;
        }
    }
    WindowPos = (WindowPos + count) & WindowMask;
}

void TLzDecoder::FlushWindow() {
    if (WindowPos < FlushedPos) {
        WriteWindowPart(FlushedPos, WindowSize - FlushedPos);
        WriteWindowPart(0, WindowPos);
    } else {
        WriteWindowPart(FlushedPos, WindowPos - FlushedPos);
    }
    FlushedPos = WindowPos;
}

void TLzDecoder::ReadTrailingTables() {
    if (InputPos() + 5 > InputEnd)
        return;
    if (Audio.MultimediaMode) {
        if (DecodeSymbol(AudioTables[Audio.CurrentChannel]) == AudioNewTableHeader)
            ReadCodeLengths();
    } else if (DecodeSymbol(MainTable) == NewTableHeader) {
        ReadCodeLengths();
    }
}

void TLzDecoder::ResetDecoder(bool solid) {
    SetInputPosition(0, 0);
    if (solid)
        return;
    Audio.ResetAudioState();
    std::memset(RecentDistances, 0, sizeof RecentDistances);
    RecentIndex = 0;
    LastMatchDistance = 0;
    LastMatchLength = 0;
    std::memset(SlideWindow, 0, WindowSize);
    std::memset(PrevLengths, 0, sizeof PrevLengths);
    WindowPos = 0;
    FlushedPos = 0;
}

bool TLzDecoder::AllocateWindow() {
    if (!FWindow)
        FWindow.reset(new (std::nothrow) uint8_t[WindowSize]);
    if (!FStoredChunk)
        FStoredChunk.reset(new (std::nothrow) uint8_t[StoredChunkSize]);
    SlideWindow = FWindow.get();
    return FWindow && FStoredChunk;
}

void TLzDecoder::StartEntry(TAbstractStream* source,
                            TAbstractStream* sink,
                            int32_t packedSize,
                            int32_t unpackedSize) {
    PackedSource = source;
    UnpackedSink = sink;
    PackedLeft = packedSize;
    UnpackedLeft = unpackedSize;
    EntrySize = unpackedSize;
    OutputCrc = InitialChecksum(ChecksumFormat);
    SkipOutputCrc = false;
    DiscardOutput = false;
    WriteFailed = false;
}

void TLzDecoder::ReportProgress(int32_t remaining) {
    if (Host)
        Host->OnProgress(EntrySize - remaining, EntrySize);
}

void TLzDecoder::DecodeEntry(TAbstractStream& source,
                             TAbstractStream& sink,
                             int32_t packedSize,
                             int32_t unpackedSize,
                             bool solid) {
    StartEntry(&source, &sink, packedSize, unpackedSize);
    DecodeEntry(solid);
}

void TLzDecoder::DecodeEntry(bool solid) {
    assert(SlideWindow != nullptr);
    ResetDecoder(solid);
    FillInput(true);
    if (!solid)
        ReadCodeLengths();

    if (UnpackedLeft < 0)  // a size beyond what the format allows: produce nothing
        UnpackedLeft = 0;
    UnpackedLeft--;  // from here on, the bytes still to produce minus one
    while (UnpackedLeft >= 0) {
        // Slow path, only when something falls due before the next step could go wrong.
        if ((UnpackedLeft & ProgressMask) == 0 || InputPos() > FInputCheckPos ||
            WindowNearlyFull()) {
            if (!ServiceMainLoop())
                break;
        }
        // Fast path: one step, which needs no check of the input, the window or the output.
        if (Audio.MultimediaMode)
            DecodeAudioStep();
        else
            DecodeLzStep();
    }
    ReadTrailingTables();
    FlushWindow();
}

// The chunk buffer is not the window, so a stored entry in a solid archive leaves the window
// the next compressed entry refers back to as it was.
void TLzDecoder::CopyStored() {
    assert(FStoredChunk != nullptr);
    uint8_t* chunk = FStoredChunk.get();
    for (;;) {
        int32_t read = ReadPacked(chunk, StoredChunkSize);
        if (read <= 0)
            break;
        int32_t count = read < UnpackedLeft ? read : UnpackedLeft;
        if (count < 0)
            count = 0;
        if (count > 0 && WriteUnpacked(chunk, count) < count)
            break;  // the sink is full or failing: the rest would fail the same way
        if (UnpackedLeft >= 0)
            UnpackedLeft -= count;
    }
}
