// Writes the fuzz targets' seed corpus, made by our own packer: archives at every level and
// stored, solid archives, and sampled sound of one to four channels (the multimedia mode);
// then the fault archives and damaged copies of FaultSeeds.h. For the decoder target, each
// entry's packed data with its sizes, and consecutive entries of the solid archives as pairs.
//
// Usage: lt_fuzz_seeds FOLDER   (writes FOLDER/archives and FOLDER/decode)

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ArchiveWriter.h"
#include "FaultSeeds.h"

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

void Put24(Bytes& bytes, uint32_t value) {
    bytes.push_back(static_cast<uint8_t>(value));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
    bytes.push_back(static_cast<uint8_t>(value >> 16));
}

// The decoder target's input: flags, both unpacked sizes, the first packed size, the data.
Bytes DecodeInput(const TPacked& first, const TPacked* second) {
    Bytes input;
    input.push_back(static_cast<uint8_t>((first.Stored ? 1 : 0) | (second ? 2 : 0)));
    Put24(input, first.UnpackedSize);
    Put24(input, second ? second->UnpackedSize : 0);
    Put24(input, static_cast<uint32_t>(first.Data.size()));
    input.insert(input.end(), first.Data.begin(), first.Data.end());
    if (second)
        input.insert(input.end(), second->Data.begin(), second->Data.end());
    return input;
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
    std::printf("%d seeds written\n", written);
    return 0;
}
