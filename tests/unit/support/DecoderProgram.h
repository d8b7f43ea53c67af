#pragma once
// Decoder test cases as short programs: literals, matches written as their exact symbols and
// extra bits together with the length and distance they must give, and table switches. A
// program is written into a packed stream and also played on a model window, a 1 MB ring like
// the decoder's, whose bytes are what the decoder must produce.

#include <cstdint>
#include <string>
#include <vector>

#include "support/PackedStreamWriter.h"

// A match as it is sent: the main symbol and what follows it.
struct TMatchCode {
    uint32_t Symbol;     // 256 repeat, 257..260 recent, 261..268 short, 270..297 long
    uint32_t Extra = 0;  // long: length extra bits; short: distance extra bits
    int32_t ExtraBits = 0;
    uint32_t Sub = 0;  // long: distance slot; recent: length slot
    uint32_t SubExtra = 0;
    int32_t SubExtraBits = 0;
};

struct TOp {
    enum TKind { Literal, Match, Switch };
    explicit TOp(TKind kind) : Kind(kind) {}
    TKind Kind;
    uint8_t Byte = 0;
    TMatchCode Code{};
    uint32_t Length = 0;  // what the match must copy
    uint32_t Distance = 0;
    TLengths Lengths;  // the switch's new code lengths
    bool Delta = false;
};

inline TMatchCode Code(uint32_t symbol,
                       uint32_t extra = 0,
                       int32_t extraBits = 0,
                       uint32_t sub = 0,
                       uint32_t subExtra = 0,
                       int32_t subExtraBits = 0) {
    TMatchCode code;
    code.Symbol = symbol;
    code.Extra = extra;
    code.ExtraBits = extraBits;
    code.Sub = sub;
    code.SubExtra = subExtra;
    code.SubExtraBits = subExtraBits;
    return code;
}
inline TOp Lit(uint8_t byte) {
    TOp op{TOp::Literal};
    op.Byte = byte;
    return op;
}
inline TOp MatchOp(const TMatchCode& code, uint32_t length, uint32_t distance) {
    TOp op{TOp::Match};
    op.Code = code;
    op.Length = length;
    op.Distance = distance;
    return op;
}
inline TOp LongMatch(uint32_t lengthSlot,
                     uint32_t extra,
                     int32_t extraBits,
                     uint32_t distSlot,
                     uint32_t distExtra,
                     int32_t distExtraBits,
                     uint32_t length,
                     uint32_t distance) {
    return MatchOp(Code(270 + lengthSlot, extra, extraBits, distSlot, distExtra, distExtraBits),
                   length, distance);
}
inline TOp ShortMatch(uint32_t slot, uint32_t extra, int32_t extraBits, uint32_t distance) {
    return MatchOp(Code(261 + slot, extra, extraBits), 2, distance);
}
// recent: 1 for the most recent distance .. 4
inline TOp RecentMatch(uint32_t recent,
                       uint32_t lengthSlot,
                       uint32_t extra,
                       int32_t extraBits,
                       uint32_t length,
                       uint32_t distance) {
    return MatchOp(Code(256 + recent, 0, 0, lengthSlot, extra, extraBits), length, distance);
}
inline TOp RepeatLast(uint32_t length, uint32_t distance) {
    return MatchOp(Code(256), length, distance);
}
inline TOp SwitchTables(const TLengths& lengths, bool delta = false) {
    TOp op{TOp::Switch};
    op.Lengths = lengths;
    op.Delta = delta;
    return op;
}

inline void WriteOp(TPackedStreamWriter& out, const TOp& op) {
    switch (op.Kind) {
        case TOp::Literal:
            out.Literal(op.Byte);
            break;
        case TOp::Switch:
            out.Main.Put(out.Bits, 269);
            out.LzHeader(op.Lengths, op.Delta);
            break;
        case TOp::Match: {
            const TMatchCode& code = op.Code;
            out.Main.Put(out.Bits, code.Symbol);
            if (code.Symbol >= 270) {
                out.Extra(code.Extra, code.ExtraBits);
                out.Dist.Put(out.Bits, code.Sub);
                out.Extra(code.SubExtra, code.SubExtraBits);
            } else if (code.Symbol >= 261) {
                out.Extra(code.Extra, code.ExtraBits);
            } else if (code.Symbol >= 257) {
                out.Repeat.Put(out.Bits, code.Sub);
                out.Extra(code.SubExtra, code.SubExtraBits);
            }
            break;
        }
    }
}

class TWindowModel {
public:
    static constexpr uint32_t Size = 0x100000;

    explicit TWindowModel(const uint8_t* initial = nullptr) : FRing(Size, 0) {
        if (initial)
            FRing.assign(initial, initial + Size);
    }
    void Put(uint8_t byte) {
        FRing[FPos] = byte;
        FPos = (FPos + 1) & (Size - 1);
        Output.push_back(byte);
    }
    void Copy(uint32_t length, uint32_t distance) {
        for (uint32_t i = 0; i < length; i++)
            Put(FRing[(FPos - distance) & (Size - 1)]);
    }
    void Play(const TOp& op) {
        if (op.Kind == TOp::Literal)
            Put(op.Byte);
        else if (op.Kind == TOp::Match)
            Copy(op.Length, op.Distance);
    }

    std::vector<uint8_t> Output;

private:
    std::vector<uint8_t> FRing;
    uint32_t FPos = 0;
};

inline std::vector<TOp> Text(const std::string& text) {
    std::vector<TOp> ops;
    for (char c : text)
        ops.push_back(Lit(static_cast<uint8_t>(c)));
    return ops;
}

inline std::vector<TOp> operator+(std::vector<TOp> a, const std::vector<TOp>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
