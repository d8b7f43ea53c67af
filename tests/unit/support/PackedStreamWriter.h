#pragma once
// Builds RAR 2.0 packed streams for decoder tests: table headers with chosen code lengths, and
// symbols of the current tables with their extra bits written out by the test itself, so each
// case shows exactly what the decoder is given.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "support/BitWriter.h"

using TLengths = std::vector<uint8_t>;

constexpr size_t TestMainSymbols = 298;
constexpr size_t TestDistSymbols = 48;
constexpr size_t TestRepeatSymbols = 28;
constexpr size_t TestLzTableSize = 374;
constexpr size_t TestAudioSymbols = 257;
constexpr size_t TestPreSymbols = 19;
constexpr size_t TestMaxTableSize = 4 * TestAudioSymbols;

// One symbol of a table header's code-length alphabet with its extra bits: 0..15 a length
// (added to the previous one, modulo 16), 16 repeats the last length 3 + (2 bits) times,
// 17 writes 3 + (3 bits) zeros, 18 writes 11 + (7 bits) zeros.
struct TLengthOp {
    uint32_t Symbol;
    uint32_t Extra = 0;
};

// Lengths for LZ mode in which every symbol has a code: main 298, distance 48, repeat 28.
inline TLengths UniformLzLengths(uint8_t main = 9, uint8_t dist = 6, uint8_t repeat = 5) {
    TLengths lengths(TestMainSymbols, main);
    lengths.insert(lengths.end(), TestDistSymbols, dist);
    lengths.insert(lengths.end(), TestRepeatSymbols, repeat);
    return lengths;
}

class TPackedStreamWriter {
public:
    TBitWriter Bits;
    TCanonicalCode Main, Dist, Repeat, Audio[4];

    // The bits that open a table header: multimedia mode, lengths added to the previous ones,
    // and in multimedia mode the channel count minus one.
    void HeaderStart(bool multimedia, bool delta, uint32_t channels = 1) {
        Bits.Put(multimedia ? 1 : 0, 1);
        Bits.Put(delta ? 1 : 0, 1);
        if (multimedia)
            Bits.Put(channels - 1, 2);
    }
    // The 19 pre-code lengths and then the code-length symbols, exactly as given.
    void PreCode(const TLengths& preLengths, const std::vector<TLengthOp>& ops) {
        for (uint8_t length : preLengths)
            Bits.Put(length, 4);
        TCanonicalCode pre = MakeCanonicalCode(preLengths);
        for (const TLengthOp& op : ops) {
            pre.Put(Bits, op.Symbol);
            if (op.Symbol == 16)
                Bits.Put(op.Extra, 2);
            else if (op.Symbol == 17)
                Bits.Put(op.Extra, 3);
            else if (op.Symbol == 18)
                Bits.Put(op.Extra, 7);
        }
    }
    // From here on, write with the codes of these lengths, which the header just written must
    // have given the decoder. They also become the base of the next header with `delta`.
    void UseLzLengths(const TLengths& lengths) {
        Main = MakeCanonicalCode(TLengths(lengths.begin(), lengths.begin() + TestMainSymbols));
        Dist = MakeCanonicalCode(TLengths(lengths.begin() + TestMainSymbols,
                                          lengths.begin() + TestMainSymbols + TestDistSymbols));
        Repeat = MakeCanonicalCode(
            TLengths(lengths.begin() + TestMainSymbols + TestDistSymbols, lengths.end()));
        Remember(lengths);
    }
    void UseAudioLengths(uint32_t channels, const TLengths& lengths) {
        for (uint32_t c = 0; c < channels; c++) {
            auto first = lengths.begin() + c * TestAudioSymbols;
            Audio[c] = MakeCanonicalCode(TLengths(first, first + TestAudioSymbols));
        }
        Remember(lengths);
    }

    // A whole LZ header: each of the 374 lengths sent as one code-length symbol.
    void LzHeader(const TLengths& lengths, bool delta = false) {
        ASSERT_EQ(lengths.size(), TestLzTableSize);
        HeaderStart(false, delta);
        PreCode(TLengths(TestPreSymbols, 5), LengthOps(lengths, delta));
        UseLzLengths(lengths);
    }
    // A whole multimedia header: 257 lengths per channel.
    void AudioHeader(uint32_t channels, const TLengths& lengths, bool delta = false) {
        ASSERT_EQ(lengths.size(), channels * TestAudioSymbols);
        HeaderStart(true, delta, channels);
        PreCode(TLengths(TestPreSymbols, 5), LengthOps(lengths, delta));
        UseAudioLengths(channels, lengths);
    }

    void Literal(uint8_t byte) { Main.Put(Bits, byte); }
    void Literals(const std::string& text) {
        for (char c : text)
            Literal(static_cast<uint8_t>(c));
    }
    void Extra(uint32_t value, int32_t count) { Bits.Put(value, count); }

    const std::vector<uint8_t>& Bytes() const { return Bits.Bytes(); }

private:
    std::vector<TLengthOp> LengthOps(const TLengths& lengths, bool delta) const {
        std::vector<TLengthOp> ops;
        for (size_t i = 0; i < lengths.size(); i++) {
            uint8_t base = delta ? FPrevLengths[i] : 0;
            ops.push_back({static_cast<uint32_t>((lengths[i] - base) & 15)});
        }
        return ops;
    }
    // The decoder keeps zeros past the table just read.
    void Remember(const TLengths& lengths) {
        FPrevLengths.assign(TestMaxTableSize, 0);
        std::copy(lengths.begin(), lengths.end(), FPrevLengths.begin());
    }

    TLengths FPrevLengths = TLengths(TestMaxTableSize, 0);
};
