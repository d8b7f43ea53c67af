#include "LzDecoder.h"

#include <cassert>
#include <cstring>
#include <new>

#include "ExtractHost.h"
#include "MatchCopy.h"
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
// The most bits one main-loop step reads: a 15-bit symbol, 5 length bits, a 15-bit distance
// slot and 16 distance bits.
constexpr int32_t MaxStepBits = 51;
constexpr int32_t ProgressMask = 0xFFF;

}  // namespace

namespace {

uint64_t LoadBigEndian64(const uint8_t* bytes) {
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    word = __builtin_bswap64(word);
#endif
    return word;
}

// Tops the bit buffer up to at least 56 bits with one 8-byte load. The load may also set bits
// below the counted ones: they are the bits that follow in the input, so the next load ORs the
// same values over them.
inline void RefillBits(const uint8_t* input, uint64_t& bits, int32_t& count, int32_t& fetchPos) {
    assert(fetchPos + 8 <= InputBufferSize + InputPadding);
    bits |= LoadBigEndian64(input + fetchPos) >> count;
    fetchPos += (63 - count) >> 3;
    count |= 56;
}

}  // namespace

void TLzDecoder::LoadBitBuffer() {
    RefillBits(InputBuffer, FBitBuffer, FBitCount, FFetchPos);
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

namespace {

// The next `count` bits (0..16) as a number, taken from the top of `bits`.
inline uint32_t TakeBits(uint64_t& bits, int32_t& bitCount, int32_t count) {
    const uint32_t value = static_cast<uint32_t>((bits >> 32) >> (32 - count));
    bits <<= count;
    bitCount -= count;
    return value;
}

inline uint32_t TakeSymbol(const TDecodeTable& table, uint64_t& bits, int32_t& bitCount) {
    const uint32_t entry = LookUpSymbol(table, bits);
    const int32_t length = static_cast<int32_t>(entry >> LookupLengthShift);
    bits <<= length;
    bitCount -= length;
    return entry & LookupSymbolMask;
}

}  // namespace

// Steps after the first one of a run before the input or the window check of the main loop
// could fall due: a step reads at most MaxStepBits and produces at most LongestMatch bytes.
// The checks themselves stay with the main loop, which runs them once the count is spent.
int32_t TLzDecoder::SafeSteps() const {
    const int32_t bitsLeft = FInputCheckPos * 8 + 7 - BitPosition();
    // Bytes ahead of WindowPos before those not yet written out; the whole window when
    // everything is written.
    const uint32_t room = ((FlushedPos - WindowPos - 1) & WindowMask) + 1;
    const int32_t inputSteps = bitsLeft >= 0 ? bitsLeft / MaxStepBits : 0;
    const int32_t windowSteps =
        room >= FlushMargin ? static_cast<int32_t>((room - FlushMargin) / LongestMatch) : 0;
    return inputSteps < windowSteps ? inputSteps : windowSteps;
}

// Steps in LZ mode (literals, matches, table headers) for as long as none of the checks of
// the main loop falls due: the progress report and the end of the entry are checked after
// every step, the input and the window only once SafeSteps are done (a table header ends the
// run at once). The hot state lives in locals meanwhile; the bit buffer is refilled before
// each step's symbol (which covers up to three literals) and once more for a match's further
// bits.
void TLzDecoder::DecodeLzRun() {
    uint8_t* const window = SlideWindow;
    auto [pos, left, bits, bitCount, fetchPos] = LoadLoopState();
    int32_t steps = SafeSteps();
    for (;;) {
        RefillBits(InputBuffer, bits, bitCount, fetchPos);
        uint32_t symbol = TakeSymbol(MainTable, bits, bitCount);
        // The refill covers three symbols of at most 15 bits: a literal may be followed by two
        // more without one, which keeps the next lookup off the refill's load.
        bool end = false;
        for (int32_t more = 2; symbol < 256; more--) {
            window[pos] = static_cast<uint8_t>(symbol);
            pos = (pos + 1) & WindowMask;
            left--;
            if (left < 0 || (left & ProgressMask) == 0 || steps == 0) {
                end = true;
                break;
            }
            steps--;
            if (more == 0)
                break;
            symbol = TakeSymbol(MainTable, bits, bitCount);
        }
        if (end)
            break;
        if (symbol < 256)
            continue;
        // The symbol's further bits, at most 36, come from a fresh refill.
        RefillBits(InputBuffer, bits, bitCount, fetchPos);
        if (symbol == NewTableHeader) {
            StoreLoopState({pos, left, bits, bitCount, fetchPos});
            ReadCodeLengths();
            return;  // the main loop checks the input afresh
        } else {
            uint32_t length, distance;
            if (symbol >= FirstLongMatch) {
                const uint32_t slot = symbol - FirstLongMatch;
                length = LengthBase[slot] + 3 + TakeBits(bits, bitCount, LengthExtra[slot]);
                const uint32_t distSlot = TakeSymbol(DistTable, bits, bitCount);
                assert(distSlot < DistSymbols);
                distance =
                    DistanceBase[distSlot] + 1 + TakeBits(bits, bitCount, DistanceExtra[distSlot]);
                length += (distance >= LongerStillFrom) + (distance >= LongerFrom);
            } else if (symbol >= FirstShortMatch) {
                const uint32_t slot = symbol - FirstShortMatch;
                distance = ShortDistBase[slot] + 1 + TakeBits(bits, bitCount, ShortDistExtra[slot]);
                length = 2;
            } else if (symbol == RepeatLastMatch) {
                length = LastMatchLength;
                distance = LastMatchDistance;
            } else {
                distance = RecentDistances[(RecentIndex - (symbol - RepeatLastMatch)) & 3];
                const uint32_t slot = TakeSymbol(RepeatTable, bits, bitCount);
                assert(slot < RepeatSymbols);
                length = LengthBase[slot] + 2 + TakeBits(bits, bitCount, LengthExtra[slot]);
                length += (distance >= LongerStillFrom) + (distance >= LongerFrom) +
                          (distance >= RecentLongerFrom);
            }
            RecentDistances[RecentIndex & 3] = distance;
            RecentIndex++;
            LastMatchDistance = distance;
            LastMatchLength = length;
            // A match that runs past the end of the entry (damaged data) is cut there.
            assert(left >= 0 && length <= LongestMatch);
            const uint32_t count =
                static_cast<int64_t>(length) <= left ? length : static_cast<uint32_t>(left) + 1;
            left -= length;
            CopyMatchBytes(window, pos, distance, count);
            pos = (pos + count) & WindowMask;
        }
        if (left < 0 || (left & ProgressMask) == 0 || steps == 0)
            break;
        steps--;
    }
    StoreLoopState({pos, left, bits, bitCount, fetchPos});
}

// Steps in multimedia mode (a byte of the current channel, or a table header), under the same
// checks as DecodeLzRun.
void TLzDecoder::DecodeAudioRun() {
    uint8_t* const window = SlideWindow;
    // Named through references: the step below captures them, which it cannot do with the
    // names of a structured binding.
    TLoopState loop = LoadLoopState();
    const uint32_t pos = loop.Pos;
    uint64_t& bits = loop.Bits;
    int32_t& bitCount = loop.BitCount;
    int32_t& fetchPos = loop.FetchPos;
    // The channel and the cross delta stay in locals: the window's byte stores could alias
    // the members, which would then be read back after each byte.
    const int32_t channel = Audio.CurrentChannel;
    const int32_t channelCount = Audio.ChannelCount;
    int32_t crossDelta = Audio.CrossDelta;
    // Each step makes one byte, so the checks that end a run come down to one count: the
    // safe steps and one more, the rest of the entry, or the bytes to the next progress report.
    assert(UnpackedLeft >= 0);
    const int64_t toReport = (UnpackedLeft & ProgressMask) != 0 ? UnpackedLeft & ProgressMask
                                                                 : ProgressMask + 1;
    int64_t count = static_cast<int64_t>(SafeSteps()) + 1;
    if (count > toReport)
        count = toReport;
    if (count > UnpackedLeft + 1)
        count = UnpackedLeft + 1;
    // The run stops at the window's end too, so that it writes through a pointer and ends
    // where that gets to: a count and a position would take another register.
    if (count > static_cast<int64_t>(WindowSize - pos))
        count = WindowSize - pos;
    bool header = false;
    uint8_t* out = window + pos;
    uint8_t* const end = out + count;
    TChannelState* due = nullptr;
    // The channel as pointers to its state and its table, which go round together.
    TChannelState* const lastState = Audio.ChannelStates + channelCount - 1;
    TChannelState* state = Audio.ChannelStates + channel;
    const TDecodeTable* table = AudioTables + channel;
    // One byte; false when the run stops after it or at it (a table header, the end, or a
    // weight step to take outside the loop, which then calls nothing).
    auto step = [&]() __attribute__((always_inline)) {
        const uint32_t symbol = TakeSymbol(*table, bits, bitCount);
        if (symbol == AudioNewTableHeader) {
            header = true;
            return false;
        }
        TChannelState& current = *state;
        const uint8_t byte = TAudioDecoder::PredictByte(current, crossDelta, symbol);
        const bool weightsDue = TAudioDecoder::WeightsDue(current);  // before the byte's store
        *out++ = byte;
        if (state == lastState) {
            state = Audio.ChannelStates;
            table = AudioTables;
        } else {
            state++;
            table++;
        }
        if (weightsDue) [[unlikely]]
            due = &current;
        return !weightsDue && out != end;
    };
    for (;;) {
        // A refill covers three symbols of at most 15 bits, so it comes before every third
        // one only, which keeps most lookups off its load.
        RefillBits(InputBuffer, bits, bitCount, fetchPos);
#ifdef __OPTIMIZE_SIZE__
        // A build optimised for size (the release) takes one step a refill: the same bytes
        // from a third of the code.
        if (step())
            continue;
#else
        if (step() && step() && step())
            continue;
#endif
        if (!due)
            break;
        TAudioDecoder::StepWeights(*due);
        due = nullptr;
        if (out == end)
            break;
    }
    const int32_t produced = static_cast<int32_t>(out - (window + pos));
    Audio.CurrentChannel = static_cast<int32_t>(state - Audio.ChannelStates);
    Audio.CrossDelta = crossDelta;
    loop.Pos = (pos + static_cast<uint32_t>(produced)) & WindowMask;
    loop.Left -= produced;
    StoreLoopState(loop);
    if (header)
        ReadCodeLengths();  // the main loop checks the input afresh
}

// The slow path of the main loop: progress, refills, the end of the packed data, and writing
// out the window. False when the entry cannot go on.
bool TLzDecoder::ServiceMainLoop() {
    if (HostWantsStop())
        return false;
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
        count = static_cast<int32_t>(PackedLeft);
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
    ProducedSize += written;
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
    return static_cast<uint32_t>(FBitBuffer >> 48);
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

uint32_t TLzDecoder::DecodeSymbol(const TDecodeTable& table) {
    if (FBitCount < 16)
        LoadBitBuffer();
    const uint32_t entry = LookUpSymbol(table, FBitBuffer);
    SkipBits(static_cast<int32_t>(entry >> LookupLengthShift));
    return entry & LookupSymbolMask;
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
    std::memset(SlideWindow, 0, FWindowUsed);
    FWindowUsed = 0;
    std::memset(PrevLengths, 0, sizeof PrevLengths);
    WindowPos = 0;
    FlushedPos = 0;
}

bool TLzDecoder::AllocateWindow() {
    if (!FWindow) {
        FWindow.reset(new (std::nothrow) uint8_t[WindowSize]());
        FWindowUsed = 0;
    }
    if (!FStoredChunk)
        FStoredChunk.reset(new (std::nothrow) uint8_t[StoredChunkSize]);
    SlideWindow = FWindow.get();
    return FWindow && FStoredChunk;
}

void TLzDecoder::StartEntry(TAbstractStream* source,
                            TAbstractStream* sink,
                            uint32_t packedSize,
                            uint32_t unpackedSize) {
    PackedSource = source;
    UnpackedSink = sink;
    PackedLeft = packedSize;
    UnpackedLeft = unpackedSize;
    EntrySize = unpackedSize;
    ProducedSize = 0;
    OutputCrc = InitialChecksum(ChecksumFormat);
    SkipOutputCrc = false;
    DiscardOutput = false;
    WriteFailed = false;
    Stopped = false;
}

bool TLzDecoder::HostWantsStop() {
    if (Host && Host->StopRequested())
        Stopped = true;
    return Stopped;
}

void TLzDecoder::ReportProgress(int64_t remaining) {
    if (Host)
        Host->OnProgress(EntrySize - remaining, EntrySize);
}

void TLzDecoder::DecodeEntry(TAbstractStream& source,
                             TAbstractStream& sink,
                             uint32_t packedSize,
                             uint32_t unpackedSize,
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

    UnpackedLeft--;  // from here on, the bytes still to produce minus one
    while (UnpackedLeft >= 0) {
        // Slow path, only when something falls due before the next step could go wrong.
        if ((UnpackedLeft & ProgressMask) == 0 || InputPos() > FInputCheckPos ||
            WindowNearlyFull()) {
            if (!ServiceMainLoop())
                break;
        }
        // Fast path: steps that need no check of the input, the window or the output.
        if (Audio.MultimediaMode)
            DecodeAudioRun();
        else
            DecodeLzRun();
    }
    ReadTrailingTables();
    FlushWindow();
    // The bytes this entry produced went into the window after those of the entries before.
    const int64_t remaining = UnpackedLeft >= 0 ? UnpackedLeft + 1 : 0;
    const int64_t used = FWindowUsed + (EntrySize - remaining);
    FWindowUsed = used < WindowSize ? static_cast<uint32_t>(used) : WindowSize;
}

// The chunk buffer is not the window, so a stored entry in a solid archive leaves the window
// the next compressed entry refers back to as it was.
void TLzDecoder::CopyStored() {
    assert(FStoredChunk != nullptr);
    uint8_t* chunk = FStoredChunk.get();
    for (;;) {
        if (HostWantsStop())
            break;
        int32_t read = ReadPacked(chunk, StoredChunkSize);
        if (read <= 0)
            break;
        const int32_t count = read < UnpackedLeft ? read : static_cast<int32_t>(UnpackedLeft);
        if (count > 0 && WriteUnpacked(chunk, count) < count)
            break;  // the sink is full or failing: the rest would fail the same way
        UnpackedLeft -= count;
    }
}
