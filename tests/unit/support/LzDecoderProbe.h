#pragma once
// The decoder with its inner steps and state opened up, for the tests that check them one by
// one; the decoder keeps them to itself (protected), and its callers see only the entry's calls.

#include "LzDecoder.h"

class TLzDecoderProbe : public TLzDecoder {
public:
    using TLzDecoder::BitOffset;
    using TLzDecoder::DecodeSymbol;
    using TLzDecoder::FillInput;
    using TLzDecoder::FlushWindow;
    using TLzDecoder::InputPos;
    using TLzDecoder::PeekBits;
    using TLzDecoder::ReadBits;
    using TLzDecoder::ReadCodeLengths;
    using TLzDecoder::ReadPacked;
    using TLzDecoder::ReadTrailingTables;
    using TLzDecoder::ResetDecoder;
    using TLzDecoder::SkipBits;
    using TLzDecoder::WriteUnpacked;

    using TLzDecoder::Audio;
    using TLzDecoder::AudioTables;
    using TLzDecoder::DistTable;
    using TLzDecoder::EntrySize;
    using TLzDecoder::FlushedPos;
    using TLzDecoder::InputBuffer;
    using TLzDecoder::InputEnd;
    using TLzDecoder::LastMatchDistance;
    using TLzDecoder::LastMatchLength;
    using TLzDecoder::MainTable;
    using TLzDecoder::PackedLeft;
    using TLzDecoder::PackedSource;
    using TLzDecoder::PreTable;
    using TLzDecoder::PrevLengths;
    using TLzDecoder::RecentDistances;
    using TLzDecoder::RecentIndex;
    using TLzDecoder::RepeatTable;
    using TLzDecoder::SlideWindow;
    using TLzDecoder::UnpackedLeft;
    using TLzDecoder::UnpackedSink;
    using TLzDecoder::WindowPos;
};
