// Compressed size of the packer against gzip -9 and xz -9 on the same inputs, and packing
// speed. Prints a table; asserts nothing. Needs gzip and xz on the PATH.
//
// usage: packer_bench [LEVEL]   (default 3)
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ArchiveWriter.h"
#include "SynthesisedSound.h"
#include "TestFiles.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

// One row of the table: the files packed as one archive, each also compressed alone by gzip and
// xz, and all of them joined.
struct TInputSet {
    std::string Name;
    std::vector<Packer::TPackEntry> Files;
};

// Output bytes of a shell command, counted.
uint64_t CountOutput(const std::string& command) {
    // Counts the bytes without keeping them, since only compressed sizes are needed. A command
    // that cannot start, or that prints nothing, counts 0.
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return 0;
    uint64_t count = 0;
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        count += got;
    pclose(pipe);
    return count;
}

// Like CountOutput but keeps the bytes. Returns an empty vector when the command cannot start.
Bytes CommandOutput(const std::string& command) {
    Bytes bytes;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return bytes;
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    pclose(pipe);
    return bytes;
}

Packer::TPackEntry EntryOf(const std::string& name, Bytes data) {
    Packer::TPackEntry entry;
    entry.Name = name;
    entry.Data = std::move(data);
    return entry;
}

// Takes only regular files that are not symlinks, under their bare file name. With the error_code
// overloads, a missing path or a failing check yields false instead of throwing, so the file is
// simply left out.
void AddFile(TInputSet& set, const fs::path& path) {
    std::error_code ec;
    if (fs::is_regular_file(path, ec) && !fs::is_symlink(path, ec))
        set.Files.push_back(EntryOf(path.filename().string(), ReadWholeFile(path)));
}

// Four sets in a fixed order (payload, text, binaries, sound). Any set may end up with fewer
// files, or none, on a machine that lacks them.
std::vector<TInputSet> GatherInputs() {
    std::vector<TInputSet> sets;
    TInputSet payload{"payload", {}};
    // The release payload's files as its build staged them (missing ones are left out).
    for (const char* name :
         {"Lunar Tapestry.scr", "LTRemove.exe", "Readme.txt", "Tapestry.bmp", "Chime.wav"})
        AddFile(payload, fs::path(LT_PAYLOAD_SOURCE_DIR) / name);
    sets.push_back(std::move(payload));

    TInputSet text{"text", {}};
    std::vector<fs::path> licences;
    std::error_code ec;
    // A missing licence folder sets ec and leaves the loop empty rather than throwing.
    for (const auto& entry : fs::directory_iterator("/usr/share/common-licenses", ec))
        licences.push_back(entry.path());
    // Directory order is unspecified. Sorting keeps the order, and so the joined and solid sizes,
    // the same from run to run.
    std::sort(licences.begin(), licences.end());
    for (const fs::path& path : licences)
        AddFile(text, path);
    for (const char* page : {"bash", "gcc", "find", "tar", "git", "ls", "cmake", "wine"}) {
        const fs::path path = fs::path("/usr/share/man/man1") / (std::string(page) + ".1.gz");
        if (fs::exists(path, ec))
            text.Files.push_back(EntryOf(std::string(page) + ".1",
                                         CommandOutput("gzip -dc '" + path.string() + "'")));
    }
    sets.push_back(std::move(text));

    TInputSet binaries{"binaries", {}};
    for (const char* path : {"/usr/bin/bash", "/usr/bin/cmake"})
        AddFile(binaries, path);
    sets.push_back(std::move(binaries));

    TInputSet sound{"sound", {}};
    // Six seconds of 16-bit stereo at 44100 Hz is 264,600 frames, or 1,058,400 data bytes behind a
    // 44-byte header.
    sound.Files.push_back(EntryOf("chord-16bit-stereo.wav", SynthesiseWav(2, 16, 44100, 6.0)));
    sound.Files.push_back(EntryOf("chord-8bit-mono.wav", SynthesiseWav(1, 8, 22050, 6.0)));
    sets.push_back(std::move(sound));
    return sets;
}

// Byte counts for one set. Gzip and Xz add up the per-file results, while the Joined ones compress
// the concatenation once.
struct TFigures {
    uint64_t Input = 0, Ours = 0, Archive = 0, OursSolid = 0, Gzip = 0, Xz = 0, GzipJoined = 0,
             XzJoined = 0;
    double Seconds = 0;
};

}  // namespace

int main(int argc, char** argv) {
    // A non-numeric argument reads as 0 through atoi and then meets the range check.
    const int32_t level = argc > 1 ? std::atoi(argv[1]) : Packer::DefaultLevel;
    if (level < Packer::MinLevel || level > Packer::MaxLevel) {
        std::fprintf(stderr, "usage: packer_bench [LEVEL 1..5]\n");
        return 2;
    }
    const fs::path scratch = fs::temp_directory_path() / "lt-packer-bench";
    fs::create_directories(scratch);
    std::printf(
        "level %d; sizes in bytes. ours: packed data of a non-solid archive (the whole\n"
        "archive, headers and names included, in brackets), against gzip -9 -n / xz -9 of\n"
        "each file (their own headers included); solid: packed data of one solid archive,\n"
        "against gzip -9 -n / xz -9 of all files joined. MB/s: packing the non-solid one.\n\n",
        level);
    std::printf("%-9s %5s %9s | %9s %11s %9s %9s | %9s %9s %9s | %6s\n", "input", "files", "bytes",
                "ours", "(archive)", "gzip -9", "xz -9", "solid", "gzip -9", "xz -9", "MB/s");
    for (const TInputSet& set : GatherInputs()) {
        TFigures f;
        Bytes joined;
        for (const Packer::TPackEntry& file : set.Files) {
            f.Input += file.Data.size();
            // Every file goes through the same scratch path because gzip and xz read files. The -n
            // flag keeps gzip's stored name and time out of its header, so its size does not
            // depend on this path.
            const fs::path path = scratch / "input";
            WriteWholeFile(path, file.Data);
            f.Gzip += CountOutput("gzip -9 -n -c '" + path.string() + "'");
            f.Xz += CountOutput("xz -9 -c '" + path.string() + "'");
            // Concatenated in set order, the same input the solid archive sees.
            joined.insert(joined.end(), file.Data.begin(), file.Data.end());
        }
        const fs::path joinedPath = scratch / "joined";
        WriteWholeFile(joinedPath, joined);
        f.GzipJoined = CountOutput("gzip -9 -n -c '" + joinedPath.string() + "'");
        f.XzJoined = CountOutput("xz -9 -c '" + joinedPath.string() + "'");

        Packer::TPackOptions options;
        options.Level = level;
        Bytes archive;
        std::string error;
        // Only the non-solid build is timed, so MB/s describes that one.
        const auto start = std::chrono::steady_clock::now();
        if (!Packer::BuildArchive(set.Files, options, archive, error)) {
            std::fprintf(stderr, "%s: %s\n", set.Name.c_str(), error.c_str());
            return 1;
        }
        f.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Marker and main header, then a 32-byte header and the name per entry.
        uint64_t headers = 7 + 13;
        for (const Packer::TPackEntry& file : set.Files)
            headers += 32 + file.Name.size();
        f.Archive = archive.size();
        f.Ours = archive.size() - headers;
        // The solid build reuses the options and the output vector, and the same header count is
        // subtracted from its size.
        options.Solid = true;
        Packer::BuildArchive(set.Files, options, archive, error);
        f.OursSolid = archive.size() - headers;
        // uint64_t need not be unsigned long long, so values are cast to match %llu.
        auto n = [](uint64_t value) { return static_cast<unsigned long long>(value); };
        // MB/s is input bytes / 1e6 / seconds; for example, 2,000,000 bytes in 0.5 s prints 4.00.
        // A zero time prints 0 rather than dividing by zero.
        std::printf("%-9s %5zu %9llu | %9llu (%9llu) %9llu %9llu | %9llu %9llu %9llu | %6.2f\n",
                    set.Name.c_str(), set.Files.size(), n(f.Input), n(f.Ours), n(f.Archive),
                    n(f.Gzip), n(f.Xz), n(f.OursSolid), n(f.GzipJoined), n(f.XzJoined),
                    f.Seconds > 0 ? f.Input / 1e6 / f.Seconds : 0.0);
    }
    fs::remove_all(scratch);
    return 0;
}
