// Writes the fuzz targets' seed corpus, made by our own packer: archives at every level and
// stored, solid archives, and sampled sound of one to four channels (the multimedia mode);
// then the fault archives and damaged copies of FaultSeeds.h. For the decoder target, each
// entry's packed data with its sizes, consecutive entries of the solid archives as pairs, and
// described multimedia streams (StreamScript.h).
//
// Usage: lt_fuzz_seeds FOLDER   (writes FOLDER/archives and FOLDER/decode)

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "ArchiveWriter.h"
#include "AudioPredictor.h"
#include "DecodeEntryInput.h"
#include "FaultSeeds.h"
#include "StreamScript.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

uint32_t NextRandom(uint32_t& state) {
    state = state * 1664525 + 1013904223;
    return state >> 8;
}

Bytes TextLike(size_t size, uint32_t seed) {
    static const char* const Words[] = {"the ",   "lunar ", "tapestry ", "weaves ", "light ",
                                        "over ",  "a ",     "quiet ",    "night, ", "and ",
                                        "stars ", "turn. ", "Phases\n",  "of ",     "moon "};
    Bytes bytes;
    while (bytes.size() < size) {
        const char* word = Words[NextRandom(seed) % (sizeof(Words) / sizeof(Words[0]))];
        bytes.insert(bytes.end(), word, word + std::char_traits<char>::length(word));
    }
    bytes.resize(size);
    return bytes;
}

Bytes Binary(size_t size, uint32_t seed) {
    Bytes bytes(size);
    for (size_t i = 0; i < size; i++)
        bytes[i] =
            (i % 64 < 40) ? static_cast<uint8_t>(i / 64) : static_cast<uint8_t>(NextRandom(seed));
    return bytes;
}

// Interleaved 8-bit channels of smooth waves: what the multimedia mode is for.
Bytes Samples(size_t size, int32_t channels, uint32_t seed) {
    Bytes bytes(size);
    for (size_t i = 0; i < size; i++) {
        const int32_t channel = static_cast<int32_t>(i % static_cast<size_t>(channels));
        const double t = static_cast<double>(i / static_cast<size_t>(channels));
        const double wave = (20 + 25 * channel) * std::sin(t * (0.02 + 0.013 * channel));
        const int32_t noise = static_cast<int32_t>(NextRandom(seed) % 5) - 2;
        bytes[i] = static_cast<uint8_t>(40 + 50 * channel + static_cast<int32_t>(wave) + noise);
    }
    return bytes;
}

Packer::TPackEntry Entry(const std::string& name, Bytes data) {
    Packer::TPackEntry entry;
    entry.Name = name;
    entry.Data = std::move(data);
    entry.DosTime = 0x2341'0800;
    return entry;
}

void WriteFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

uint32_t Read32(const Bytes& bytes, size_t at) {
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) |
           (static_cast<uint32_t>(bytes[at + 3]) << 24);
}

struct TPacked {
    Bytes Data;
    uint32_t UnpackedSize;
    bool Stored;
    uint8_t Method;
    uint32_t Crc;
};

// The packed data of each file block, found by the blocks' own sizes.
std::vector<TPacked> PackedEntries(const Bytes& archive) {
    std::vector<TPacked> entries;
    size_t pos = 7;  // the marker
    while (pos + 7 <= archive.size()) {
        const uint8_t type = archive[pos + 2];
        const uint32_t flags = archive[pos + 3] | (archive[pos + 4] << 8);
        const size_t headSize = archive[pos + 5] | (archive[pos + 6] << 8);
        size_t dataSize = 0;
        if ((type == 0x74 || (flags & 0x8000)) && pos + 11 <= archive.size())
            dataSize = Read32(archive, pos + 7);
        if (headSize < 7 || pos + headSize + dataSize > archive.size())
            break;  // a damaged copy: what follows is no block
        if (type == 0x74 && headSize >= 32 && pos + 32 <= archive.size())
            entries.push_back(
                {Bytes(archive.begin() + static_cast<long>(pos + headSize),
                       archive.begin() + static_cast<long>(pos + headSize + dataSize)),
                 Read32(archive, pos + 11), archive[pos + 25] == 0x30, archive[pos + 25],
                 Read32(archive, pos + 16)});
        pos += headSize + dataSize;
    }
    return entries;
}

Bytes DecodeInput(const TPacked& first, const TPacked* second) {
    return DecodeEntryInput::RawInput(first.Stored, first.Data, first.UnpackedSize,
                                      second ? &second->Data : nullptr,
                                      second ? second->UnpackedSize : 0);
}

// The deltas that make the multimedia decoder give `bytes` on `channels` channels, as script
// items (equal deltas in a row as one item).
std::vector<FuzzScript::TItem> DeltasOf(const Bytes& bytes, int32_t channels) {
    Packer::TAudioState audio;
    audio.SetChannelCount(channels);
    std::vector<FuzzScript::TItem> items;
    for (uint8_t byte : bytes) {
        const uint8_t delta = audio.EncodeByte(byte);
        if (!items.empty() && items.back().Symbol == delta && items.back().Repeat < 127)
            items.back().Repeat++;
        else
            items.push_back({delta, 0});
    }
    return items;
}

// Blocks of `perBlock` items each, with the given flags, the table shape going round.
void AddBlocks(FuzzScript::TScript& script,
               const std::vector<FuzzScript::TItem>& items,
               uint8_t flags,
               size_t perBlock) {
    for (size_t i = 0; i < items.size(); i += perBlock) {
        FuzzScript::TBlock block;
        const auto shape = static_cast<uint8_t>((script.size() % 4) << FuzzScript::ShapeShift);
        block.Flags = static_cast<uint8_t>(flags | shape | (i > 0 ? FuzzScript::FlagRelative : 0));
        block.Items.assign(items.begin() + static_cast<long>(i),
                           items.begin() + static_cast<long>(std::min(items.size(), i + perBlock)));
        script.push_back(std::move(block));
        flags &= static_cast<uint8_t>(~(FuzzScript::FlagSecondEntry | FuzzScript::FlagTrailingHeader));
    }
}

uint8_t ChannelFlags(int32_t channels) {
    return static_cast<uint8_t>(channels - 1);
}

// Described inputs for the decoder target: sound of every channel count, channel counts that
// change under way, LZ blocks between multimedia ones (matches copying their bytes), a second
// entry taking its tables from the end of the first or from its own start, and a steep signal
// that drives the predictor's weights to their limits; a stream longer than the window, and
// one of many long headers.
std::vector<std::pair<std::string, FuzzScript::TScript>> DescribedSeeds() {
    using namespace FuzzScript;
    std::vector<std::pair<std::string, TScript>> seeds;
    for (int32_t channels = 1; channels <= 4; channels++) {
        TScript script;
        AddBlocks(script, DeltasOf(Samples(2400, channels, 11), channels), ChannelFlags(channels),
                  120);
        seeds.push_back({"sound-" + std::to_string(channels) + "ch", script});
    }
    {
        TScript script;
        for (int32_t channels : {4, 2, 3, 1, 4})
            AddBlocks(script, DeltasOf(Samples(600, channels, 13), channels),
                      ChannelFlags(channels), 255);
        seeds.push_back({"channel-switches", script});
    }
    const std::vector<TItem> literalsAndMatches = {
        {'L', 3}, {'u', 0}, {'n', 0}, {'a', 0}, {'r', 1}, {7, 0x85}, {0, 0x80}, {200, 0xC0}};
    {
        TScript script;
        AddBlocks(script, DeltasOf(Samples(500, 2, 17), 2), ChannelFlags(2), 255);
        script.push_back({FlagLz, literalsAndMatches});
        AddBlocks(script, DeltasOf(Samples(500, 3, 19), 3), ChannelFlags(3), 255);
        script.push_back({FlagLz | FlagRelative, literalsAndMatches});
        script.push_back({FlagLz, {}});  // a header right after a header
        AddBlocks(script, DeltasOf(Samples(300, 1, 23), 1), ChannelFlags(1), 255);
        seeds.push_back({"lz-between", script});
    }
    for (bool trailing : {true, false}) {
        TScript script;
        AddBlocks(script, DeltasOf(Samples(700, 3, 29), 3), ChannelFlags(3), 255);
        AddBlocks(script, DeltasOf(Samples(700, 2, 31), 2),
                  static_cast<uint8_t>(ChannelFlags(2) | FlagSecondEntry |
                                       (trailing ? FlagTrailingHeader : 0)),
                  255);
        script.push_back({FlagLz, literalsAndMatches});
        seeds.push_back({trailing ? "second-entry-trailing" : "second-entry", script});
    }
    {
        // The first entry ends in LZ mode and hands the second one multimedia tables.
        TScript script;
        AddBlocks(script, DeltasOf(Samples(300, 4, 37), 4), ChannelFlags(4), 255);
        script.push_back({FlagLz, literalsAndMatches});
        AddBlocks(script, DeltasOf(Samples(300, 1, 41), 1),
                  static_cast<uint8_t>(ChannelFlags(1) | FlagSecondEntry | FlagTrailingHeader), 255);
        seeds.push_back({"second-entry-after-lz", script});
    }
    {
        // A square wave of full amplitude: the deltas swing over the whole signed byte.
        Bytes square(1024);
        for (size_t i = 0; i < square.size(); i++)
            square[i] = (i / 8) % 2 ? 0x10 : 0xF0;
        TScript script;
        AddBlocks(script, DeltasOf(square, 1), ChannelFlags(1), 255);
        AddBlocks(script, DeltasOf(square, 4), ChannelFlags(4), 255);
        script.push_back({ChannelFlags(1), {{0x7F, 127}, {0x81, 127}, {0x80, 127}, {0x01, 127}}});
        seeds.push_back({"steep", script});
    }
    {
        // More than the window, in cheap one-bit codes: the run stops at the window's end and
        // the window is written out in two parts.
        TScript script;
        for (size_t b = 0; b < 36; b++) {
            TBlock block{static_cast<uint8_t>(ChannelFlags(1) | (ShapeDominant << ShapeShift)),
                         {}};
            for (size_t i = 0; i < 255; i++)
                block.Items.push_back({static_cast<uint8_t>(i % 3 ? 0 : 0xFF), 127});
            script.push_back(std::move(block));
        }
        seeds.push_back({"window-wrap", script});
    }
    {
        // Headers of four channels with every symbol coded at lengths that seldom repeat,
        // over several input buffers: code lengths are read across the buffer's refills.
        TScript script;
        for (size_t b = 0; b < 30; b++) {
            TBlock block{static_cast<uint8_t>(ChannelFlags(4) | (ShapeEveryCoded << ShapeShift)),
                         {}};
            for (size_t i = 0; i < 255; i++)
                block.Items.push_back(
                    {static_cast<uint8_t>(i * (b + 3)), static_cast<uint8_t>(i % 8)});
            script.push_back(std::move(block));
        }
        seeds.push_back({"many-headers", script});
    }
    return seeds;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: lt_fuzz_seeds FOLDER\n");
        return 2;
    }
    const fs::path archives = fs::path(argv[1]) / "archives";
    const fs::path decode = fs::path(argv[1]) / "decode";
    fs::create_directories(archives);
    fs::create_directories(decode);

    const std::vector<Packer::TPackEntry> mixed = {
        Entry("Readme.txt", TextLike(6000, 1)), Entry("data\\Phases.dat", Binary(3000, 2)),
        Entry("tiny.ini", TextLike(40, 3)), Entry("empty.txt", {})};
    struct TSeed {
        std::string Name;
        std::vector<Packer::TPackEntry> Entries;
        Packer::TPackOptions Options;
    };
    std::vector<TSeed> seeds;
    for (int32_t level = Packer::MinLevel; level <= Packer::MaxLevel; level++) {
        Packer::TPackOptions options;
        options.Level = level;
        seeds.push_back({"level" + std::to_string(level), mixed, options});
        options.Solid = true;
        seeds.push_back({"solid-level" + std::to_string(level), mixed, options});
    }
    Packer::TPackOptions stored;
    stored.StoreOnly = true;
    seeds.push_back({"stored", mixed, stored});
    std::vector<Packer::TPackEntry> allSound;
    for (int32_t channels = 1; channels <= 4; channels++) {
        Packer::TPackEntry sound =
            Entry("sound" + std::to_string(channels) + ".raw", Samples(12000, channels, 7));
        seeds.push_back({"multimedia-" + std::to_string(channels) + "ch", {sound}, {}});
        allSound.push_back(sound);
    }
    Packer::TPackOptions solid;
    solid.Solid = true;
    seeds.push_back({"multimedia-solid", allSound, solid});
    seeds.push_back({"no-entries", {}, {}});

    std::vector<FuzzSeeds::TNamedArchive> packed;
    for (const TSeed& seed : seeds) {
        Bytes archive;
        std::string error;
        if (!Packer::BuildArchive(seed.Entries, seed.Options, archive, error)) {
            std::fprintf(stderr, "cannot pack %s: %s\n", seed.Name.c_str(), error.c_str());
            return 1;
        }
        packed.push_back({seed.Name, archive});
    }
    // The packed archives, then their faults: a compressed entry that gives less than it
    // declares, and damaged copies of a plain and a solid archive.
    std::vector<FuzzSeeds::TNamedArchive> all = packed;
    std::vector<bool> isSolidSeed(packed.size());
    for (size_t i = 0; i < seeds.size(); i++)
        isSolidSeed[i] = seeds[i].Options.Solid;
    for (const FuzzSeeds::TNamedArchive& archive : packed) {
        if (archive.Name == "level5") {
            const TPacked first = PackedEntries(archive.Archive).front();
            for (auto& fault : FuzzSeeds::ShortCompressed(first.Data, first.Method, first.Crc,
                                                          first.UnpackedSize))
                all.push_back(fault);
        }
        if (archive.Name == "level3" || archive.Name == "solid-level5" ||
            archive.Name == "multimedia-2ch")
            for (auto& copy : FuzzSeeds::DamagedCopies(archive.Name, archive.Archive))
                all.push_back(copy);
    }
    for (auto& fault : FuzzSeeds::FaultArchives())
        all.push_back(fault);

    int32_t written = 0;
    for (size_t a = 0; a < all.size(); a++) {
        const FuzzSeeds::TNamedArchive& archive = all[a];
        const bool isSolid = a < isSolidSeed.size() && isSolidSeed[a];
        WriteFile(archives / (archive.Name + ".rar"), archive.Archive);
        written++;
        const std::vector<TPacked> entries = PackedEntries(archive.Archive);
        for (size_t i = 0; i < entries.size(); i++) {
            WriteFile(decode / (archive.Name + "-" + std::to_string(i)),
                      DecodeInput(entries[i], nullptr));
            written++;
            if (isSolid && i + 1 < entries.size()) {
                WriteFile(decode / (archive.Name + "-" + std::to_string(i) + "-then-next"),
                          DecodeInput(entries[i], &entries[i + 1]));
                written++;
            }
        }
    }
    for (const auto& [name, script] : DescribedSeeds()) {
        Bytes input{DecodeEntryInput::FlagDescribed};
        const Bytes bytes = FuzzScript::WriteScript(script);
        input.insert(input.end(), bytes.begin(), bytes.end());
        WriteFile(decode / ("script-" + name), input);
        written++;
    }
    std::printf("%d seeds written\n", written);
    return 0;
}
