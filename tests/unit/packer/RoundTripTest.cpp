// Archives from the packer, extracted by the project's own extraction run and decoder: every
// entry must come back byte for byte with a matching CRC, and the encoder must really have used
// the feature each case is about.
#include <gtest/gtest.h>

#include "ArchiveWriter.h"
#include "PackerTestData.h"
#include "Rar20Encoder.h"

namespace {

using namespace PackerTest;
using Packer::TEncodeStats;
using Packer::TPackEntry;
using Packer::TPackOptions;
using Packer::TTokenKind;

constexpr size_t Window = 0x100000;

struct TPacked {
    Bytes Archive;
    TEncodeStats Stats;
};

TPacked Pack(const std::vector<TPackEntry>& entries, const TPackOptions& options) {
    TPacked packed;
    std::string error;
    EXPECT_TRUE(Packer::BuildArchive(entries, options, packed.Archive, error, {}, &packed.Stats))
        << error;
    return packed;
}

// Packs, extracts, and compares every entry.
TEncodeStats ExpectRoundTrip(const std::vector<TPackEntry>& entries, const TPackOptions& options) {
    const TPacked packed = Pack(entries, options);
    std::vector<std::string> names;
    for (const TPackEntry& entry : entries)
        names.push_back(entry.Name);
    const TExtracted extracted = ExtractThroughRun(packed.Archive, names);
    EXPECT_EQ(extracted.Result, 0);
    EXPECT_TRUE(extracted.Errors.empty());
    for (size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(entries[i].Name);
        EXPECT_TRUE(extracted.Present[i]);
        EXPECT_EQ(extracted.Files[i].size(), entries[i].Data.size());
        EXPECT_TRUE(extracted.Files[i] == entries[i].Data);
    }
    return packed.Stats;
}

uint64_t Count(const TEncodeStats& stats, TTokenKind kind) {
    return stats.Tokens[static_cast<int>(kind)];
}

struct SizeCase {
    const char* name;
    Bytes data;
};

TEST(PackerRoundTrip, SizesAroundTheWindow) {
    const SizeCase cases[] = {
        {"empty", {}},
        {"one", {0x41}},
        {"two", {7, 7}},
        {"three-random", RandomBytes(3, 1)},
        {"text-257", TextLike(257, 2)},
        {"text-window", TextLike(Window, 3)},
        {"random-window", RandomBytes(Window, 4)},
        {"text-beyond-window", TextLike(Window + 77777, 5)},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectRoundTrip({Entry(c.name, c.data)}, {});
    }
}

// A text repeated from far back: matches that get the longer lengths of far distances and use
// the top distance slots, up to the farthest distance there is, the whole window.
TEST(PackerRoundTrip, MatchesAcrossTheWholeWindow) {
    for (size_t distance : {Window - 10000, Window}) {
        SCOPED_TRACE(distance);
        const Bytes head = TextLike(4000, 6);
        Bytes data = head;
        const Bytes filler = RandomBytes(distance - head.size(), 7);
        data.insert(data.end(), filler.begin(), filler.end());
        const size_t withoutRepeat = Pack({Entry("far.bin", data)}, {}).Archive.size();
        data.insert(data.end(), head.begin(), head.end());
        // The repeated text costs next to nothing: it went out as matches at that distance.
        EXPECT_LT(Pack({Entry("far.bin", data)}, {}).Archive.size(), withoutRepeat + 100);
        ExpectRoundTrip({Entry("far.bin", data)}, {});
    }
}

TEST(PackerRoundTrip, EverySymbolKind) {
    Bytes data = Records(60000, 8);
    const Bytes text = TextLike(60000, 9);
    data.insert(data.end(), text.begin(), text.end());
    const TEncodeStats stats = ExpectRoundTrip({Entry("kinds.txt", data)}, {});
    for (TTokenKind kind : {TTokenKind::Literal, TTokenKind::RepeatLast, TTokenKind::Recent,
                            TTokenKind::Short, TTokenKind::Long}) {
        SCOPED_TRACE(static_cast<int>(kind));
        EXPECT_GT(Count(stats, kind), 0u);
    }
    for (int recent = 0; recent < 4; ++recent) {
        SCOPED_TRACE(recent);
        EXPECT_GT(stats.RecentTokens[recent], 0u);
    }
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        EXPECT_GT(stats.PreCodeRuns[run], 0u);
    }
}

// A long run is the same longest match over and over: after the first, each is one
// repeat-last symbol.
TEST(PackerRoundTrip, LongRunsRepeatTheLastMatch) {
    const Bytes zeros(600000, 0);
    const TEncodeStats stats = ExpectRoundTrip({Entry("zeros.bin", zeros)}, {});
    const size_t longestMatches = zeros.size() / 258;
    const size_t blocks = zeros.size() / Packer::BlockSize + 1;
    EXPECT_GT(Count(stats, TTokenKind::RepeatLast), longestMatches * 9 / 10);
    // Other matches only where a block starts or ends and the length changes.
    EXPECT_LE(Count(stats, TTokenKind::Long) + Count(stats, TTokenKind::Recent), 3 * blocks);
}

// Text, random bytes and text again, block by block: the statistics change, so new tables
// are sent within the entry, and between similar blocks a header relative to the last.
TEST(PackerRoundTrip, TableSwitchesWithinAnEntry) {
    Bytes data = TextLike(2 * Packer::BlockSize, 10);
    const Bytes records = Records(Packer::BlockSize, 11);
    const Bytes text = TextLike(Packer::BlockSize, 12);
    data.insert(data.end(), records.begin(), records.end());
    data.insert(data.end(), text.begin(), text.end());
    const TEncodeStats stats = ExpectRoundTrip({Entry("switches.txt", data)}, {});
    EXPECT_GE(stats.TableHeaders, 3u);
    EXPECT_GT(stats.RelativeHeaders, 0u);
}

TEST(PackerRoundTrip, MultimediaWithEachChannelCount) {
    for (int32_t channels = 1; channels <= 4; ++channels) {
        SCOPED_TRACE(channels);
        const Bytes data = Samples(60000 + static_cast<size_t>(channels), channels, 13);
        const TEncodeStats stats = ExpectRoundTrip({Entry("sound.raw", data)}, {});
        EXPECT_GT(stats.AudioBytes[channels], data.size() / 2);
    }
}

// Sound between two texts: the mode switches to multimedia and back to LZ in one entry, and
// the later LZ part may copy from the sound.
TEST(PackerRoundTrip, ModeSwitchesWithinAnEntry) {
    Bytes data = TextLike(Packer::BlockSize, 14);
    const Bytes sound = Samples(Packer::BlockSize, 2, 15);
    data.insert(data.end(), sound.begin(), sound.end());
    data.insert(data.end(), data.begin(), data.begin() + 30000);
    const TEncodeStats stats = ExpectRoundTrip({Entry("mixed.bin", data)}, {});
    EXPECT_GT(stats.AudioBytes[2], 0u);
    EXPECT_GT(Count(stats, TTokenKind::Long), 0u);
    EXPECT_GE(stats.TableHeaders, 3u);
}

TEST(PackerRoundTrip, SolidArchive) {
    const Bytes text = TextLike(30000, 16);
    const std::vector<TPackEntry> entries = {
        Entry("first.txt", text),
        Entry("empty.txt", {}),
        Entry("one.txt", {'x'}),
        Entry("again.txt", text),  // all of it refers back to the first entry
        Entry("sound.raw", Samples(40000, 3, 17)),
        Entry("after-sound.txt", TextLike(5000, 18)),
        Entry("tail.bin", RandomBytes(300, 19)),
    };
    TPackOptions options;
    options.Solid = true;
    const TEncodeStats stats = ExpectRoundTrip(entries, options);
    EXPECT_GT(stats.AudioBytes[3], 0u);
    const TPacked packed = Pack(entries, options);
    EXPECT_LT(packed.Archive.size(), text.size() / 2 + 40000);
}

// Many small files in a solid archive: one table header serves them all, where separate
// tables would cost more than the files' own text.
TEST(PackerRoundTrip, SmallSolidEntriesShareTables) {
    std::vector<TPackEntry> entries;
    for (uint32_t i = 0; i < 12; ++i)
        entries.push_back(Entry("small" + std::to_string(i) + ".txt", TextLike(300 + i, 30 + i)));
    TPackOptions options;
    options.Solid = true;
    const TEncodeStats stats = ExpectRoundTrip(entries, options);
    EXPECT_EQ(stats.TableHeaders, 1u);
}

TEST(PackerRoundTrip, EveryLevelAndStored) {
    const std::vector<TPackEntry> entries = {Entry("a.txt", TextLike(50000, 20)),
                                             Entry("b.bin", Records(20000, 21)),
                                             Entry("c.bin", RandomBytes(5000, 22))};
    for (int32_t level = Packer::MinLevel; level <= Packer::MaxLevel; ++level) {
        SCOPED_TRACE(level);
        TPackOptions options;
        options.Level = level;
        ExpectRoundTrip(entries, options);
    }
    TPackOptions stored;
    stored.StoreOnly = true;
    ExpectRoundTrip(entries, stored);
}

TEST(PackerRoundTrip, TheSameInputGivesTheSameArchive) {
    const std::vector<TPackEntry> entries = {Entry("a.txt", TextLike(150000, 23)),
                                             Entry("b.raw", Samples(30000, 2, 24))};
    for (bool solid : {false, true}) {
        SCOPED_TRACE(solid);
        TPackOptions options;
        options.Solid = solid;
        EXPECT_EQ(Pack(entries, options).Archive, Pack(entries, options).Archive);
    }
}

}  // namespace
