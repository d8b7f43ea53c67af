// Decoding speed of our extraction run against zlib's inflate and libdeflate on the same bytes,
// with memcpy of the unpacked bytes as the limit. Prints a table per input; asserts nothing
// about time. Each input is packed by our packer at its highest level (cached in the build
// tree, since that level is slow), by zlib at level 9 and by libdeflate at level 12 (both as
// gzip streams, so that every decoder also computes a CRC-32 of what it produces). The inputs
// of many small files are packed as they come: ours as non-solid entries, zlib's and
// libdeflate's as one gzip stream per file, decoded one after the other in one process.
//
// The columns are run in turn, round after round, and each keeps its best round, so that a
// busy machine slows every column alike. Peak memory is what each decoder allocates while it
// runs (its own state and buffers, not the input or the output the benchmark holds).
//
// Exits with 1 when any decoder produced a wrong result.
//
// usage: decode_bench [--rounds N] [--smoke]
//        decode_bench --process zlib|libdeflate FILE.gz   (one whole-process decode; used by
//                                                          the whole-process table)
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <libdeflate.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "ArchiveWriter.h"
#include "BenchPayload.h"
#include "BenchRun.h"
#include "SynthesisedSound.h"
#include "TestFiles.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// ---- Allocation meter: every allocation of this process passes through here, so each
// decoder's peak can be read off around its run.

namespace {

std::atomic<int64_t> LiveBytes{0};
std::atomic<int64_t> PeakBytes{0};

// Each block carries its size in a header of 16 bytes, which keeps the alignment of new.
constexpr size_t MeterHeader = 16;

void* MeteredAlloc(size_t size) {
    void* block = std::malloc(size + MeterHeader);
    if (!block)
        return nullptr;
    *static_cast<size_t*>(block) = size;
    int64_t live = LiveBytes += static_cast<int64_t>(size);
    int64_t peak = PeakBytes.load();
    while (live > peak && !PeakBytes.compare_exchange_weak(peak, live)) {
    }
    return static_cast<uint8_t*>(block) + MeterHeader;
}

void MeteredFree(void* pointer) {
    if (!pointer)
        return;
    void* block = static_cast<uint8_t*>(pointer) - MeterHeader;
    LiveBytes -= static_cast<int64_t>(*static_cast<size_t*>(block));
    std::free(block);
}

}  // namespace

void* operator new(size_t size) {
    void* p = MeteredAlloc(size);
    if (!p)
        throw std::bad_alloc();
    return p;
}
void* operator new[](size_t size) {
    return operator new(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    return MeteredAlloc(size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    return MeteredAlloc(size);
}
void operator delete(void* p) noexcept {
    MeteredFree(p);
}
void operator delete[](void* p) noexcept {
    MeteredFree(p);
}
void operator delete(void* p, size_t) noexcept {
    MeteredFree(p);
}
void operator delete[](void* p, size_t) noexcept {
    MeteredFree(p);
}

namespace {

void* ZlibAlloc(void*, unsigned items, unsigned size) {
    return MeteredAlloc(static_cast<size_t>(items) * size);
}
void ZlibFree(void*, void* p) {
    MeteredFree(p);
}

// Peak bytes allocated while `work` runs, beyond what was live before it.
int64_t PeakDuring(const std::function<void()>& work) {
    const int64_t before = LiveBytes.load();
    PeakBytes = before;
    work();
    return PeakBytes.load() - before;
}

// ---- Inputs

struct TInput {
    std::string Name;
    std::vector<Packer::TPackEntry> Files;
    bool Solid = true;
    bool StreamPerFile = false;  // zlib and libdeflate get one gzip stream per file
    std::string Note;            // printed under the input's heading when not empty
    Bytes Joined;  // every file's bytes, in order: what zlib, libdeflate and memcpy get
};

Bytes Gunzip(const fs::path& path) {
    Bytes out;
    gzFile file = gzopen(path.c_str(), "rb");
    if (!file)
        return out;
    char buffer[65536];
    int got;
    while ((got = gzread(file, buffer, sizeof buffer)) > 0)
        out.insert(out.end(), buffer, buffer + got);
    gzclose(file);
    return out;
}

void AddEntry(TInput& input, const std::string& name, Bytes data) {
    Packer::TPackEntry entry;
    entry.Name = name;
    entry.Data = std::move(data);
    input.Files.push_back(std::move(entry));
}

std::vector<fs::path> SortedFiles(const fs::path& folder) {
    std::vector<fs::path> paths;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (entry.is_regular_file(ec) && !entry.is_symlink(ec))
            paths.push_back(entry.path());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

uint64_t TotalSize(const TInput& input) {
    uint64_t total = 0;
    for (const auto& file : input.Files)
        total += file.Data.size();
    return total;
}

// Licence texts, then manual pages in name order, up to `limit` bytes.
TInput TextInput(uint64_t limit) {
    TInput input{"text", {}, true, false, {}, {}};
    for (const fs::path& path : SortedFiles("/usr/share/common-licenses"))
        AddEntry(input, path.filename().string(), ReadWholeFile(path));
    for (const fs::path& path : SortedFiles("/usr/share/man/man1")) {
        if (TotalSize(input) >= limit)
            break;
        if (path.extension() == ".gz")
            AddEntry(input, path.stem().string(), Gunzip(path));
    }
    return input;
}

// Programs of /usr/bin in name order, each below 2 MB, up to `limit` bytes.
TInput BinaryInput(uint64_t limit) {
    TInput input{"binaries", {}, true, false, {}, {}};
    for (const fs::path& path : SortedFiles("/usr/bin")) {
        if (TotalSize(input) >= limit)
            break;
        std::error_code ec;
        const uintmax_t size = fs::file_size(path, ec);
        if (!ec && size >= 16384 && size < (2u << 20) && size <= limit)
            AddEntry(input, path.filename().string(), ReadWholeFile(path));
    }
    return input;
}

TInput SoundInput(double seconds) {
    TInput input{"sound", {}, false, false, {}, {}};
    AddEntry(input, "chord-16bit-stereo.wav", SynthesiseWav(2, 16, 44100, seconds));
    return input;
}

// Manual pages below 16 KB in name order, `count` of them: each its own non-solid entry, and
// its own gzip stream for zlib and libdeflate.
TInput SmallFilesInput(size_t count) {
    TInput input{"small files", {}, false, false, {}, {}};
    input.StreamPerFile = true;
    for (const fs::path& path : SortedFiles("/usr/share/man/man1")) {
        if (input.Files.size() >= count)
            break;
        if (path.extension() != ".gz")
            continue;
        Bytes page = Gunzip(path);
        if (!page.empty() && page.size() < 16384)
            AddEntry(input, path.stem().string(), std::move(page));
    }
    return input;
}

// The release payload's files, or the stand-in (BenchPayload.h); never left out.
TInput PayloadInput() {
    TInput input{"payload", {}, false, false, {}, {}};
    TBenchPayload payload = LoadBenchPayload();
    input.Files = std::move(payload.Files);
    input.Note = "from " + payload.Origin;
    return input;
}

// ---- Packing, with our archives cached: the packer's highest level is slow.

uint64_t Fnv1a(const Bytes& bytes, uint64_t hash = 14695981039346656037ull) {
    for (uint8_t byte : bytes)
        hash = (hash ^ byte) * 1099511628211ull;
    return hash;
}

Bytes PackOurs(const TInput& input, const fs::path& cacheFolder, Packer::TEncodeStats& stats) {
    uint64_t hash = input.Solid ? 1 : 2;
    for (const auto& file : input.Files) {
        hash = Fnv1a(Bytes(file.Name.begin(), file.Name.end()), hash);
        hash = Fnv1a(file.Data, hash);
    }
    std::string stem = input.Name;
    std::replace(stem.begin(), stem.end(), ' ', '-');
    char name[80];
    std::snprintf(name, sizeof name, "%s-%016llx.rar", stem.c_str(),
                  static_cast<unsigned long long>(hash));
    const fs::path cached = cacheFolder / name;
    std::error_code ec;
    if (fs::exists(cached, ec))
        return ReadWholeFile(cached);
    std::fprintf(stderr, "packing %s at level %d (once; cached in %s)\n", input.Name.c_str(),
                 Packer::MaxLevel, cacheFolder.c_str());
    Packer::TPackOptions options;
    options.Level = Packer::MaxLevel;
    options.Solid = input.Solid;
    Bytes archive;
    std::string error;
    if (!Packer::BuildArchive(input.Files, options, archive, error, {}, &stats)) {
        std::fprintf(stderr, "%s: %s\n", input.Name.c_str(), error.c_str());
        std::exit(1);
    }
    fs::create_directories(cacheFolder, ec);
    WriteWholeFile(cached, archive);
    return archive;
}

Bytes GzipWithZlib(const Bytes& data) {
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, 31, 9, Z_DEFAULT_STRATEGY);
    Bytes out(deflateBound(&stream, data.size()));
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

Bytes GzipWithLibdeflate(const Bytes& data) {
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(12);
    Bytes out(libdeflate_gzip_compress_bound(compressor, data.size()));
    out.resize(libdeflate_gzip_compress(compressor, data.data(), data.size(), out.data(),
                                        out.size()));
    libdeflate_free_compressor(compressor);
    return out;
}

// ---- The decoders under test. Each returns false when the result is wrong.

// gzip streams, one per file or one for all, and where each one's output goes in `out`.
struct TStreams {
    std::vector<Bytes> Packed;
    std::vector<size_t> OutStart, OutSize;

    size_t PackedSize() const {
        size_t total = 0;
        for (const Bytes& packed : Packed)
            total += packed.size();
        return total;
    }
    Bytes Concatenated() const {  // a gzip file of one member per stream
        Bytes all;
        for (const Bytes& packed : Packed)
            all.insert(all.end(), packed.begin(), packed.end());
        return all;
    }
};

TStreams GzipStreams(const TInput& input, Bytes (*gzip)(const Bytes&)) {
    TStreams streams;
    if (!input.StreamPerFile) {
        streams.Packed.push_back(gzip(input.Joined));
        streams.OutStart.push_back(0);
        streams.OutSize.push_back(input.Joined.size());
        return streams;
    }
    size_t start = 0;
    for (const auto& file : input.Files) {
        streams.Packed.push_back(gzip(file.Data));
        streams.OutStart.push_back(start);
        streams.OutSize.push_back(file.Data.size());
        start += file.Data.size();
    }
    return streams;
}

// One inflate state for all the streams, reset between them.
bool InflateWithZlib(const TStreams& streams, Bytes& out) {
    z_stream stream{};
    stream.zalloc = ZlibAlloc;
    stream.zfree = ZlibFree;
    if (inflateInit2(&stream, 31) != Z_OK)
        return false;
    bool good = true;
    for (size_t i = 0; i < streams.Packed.size(); ++i) {
        if (i > 0)
            inflateReset(&stream);
        stream.next_in = const_cast<Bytef*>(streams.Packed[i].data());
        stream.avail_in = static_cast<uInt>(streams.Packed[i].size());
        stream.next_out = out.data() + streams.OutStart[i];
        stream.avail_out = static_cast<uInt>(streams.OutSize[i]);
        const uLong before = stream.total_out;
        const int status = inflate(&stream, Z_FINISH);  // checks the gzip CRC-32 at the end
        good = good && status == Z_STREAM_END && stream.total_out - before == streams.OutSize[i];
    }
    inflateEnd(&stream);
    return good;
}

bool DecompressWithLibdeflate(const TStreams& streams, Bytes& out) {
    libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
    bool good = true;
    for (size_t i = 0; i < streams.Packed.size(); ++i) {
        size_t produced = 0;
        const libdeflate_result status = libdeflate_gzip_decompress(
            decompressor, streams.Packed[i].data(), streams.Packed[i].size(),
            out.data() + streams.OutStart[i], streams.OutSize[i], &produced);
        good = good && status == LIBDEFLATE_SUCCESS && produced == streams.OutSize[i];
    }
    libdeflate_free_decompressor(decompressor);
    return good;
}

// ---- Timing

// CPU time of this thread, user and system: on a machine that other jobs share, time spent
// waiting for a core would otherwise count against whichever column was waiting.
double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
}

double Seconds(const std::function<bool()>& work, bool& good) {
    const double start = ThreadSeconds();
    good = work() && good;
    return ThreadSeconds() - start;
}

struct TColumn {
    std::string Label;
    std::function<bool()> Run;  // one decode of the whole input
    double Best = 1e30;         // seconds of the best round
    int64_t Peak = 0;
    bool Good = true;
};

std::string Megabytes(double bytes) {
    char text[32];
    if (bytes < 1e5)
        std::snprintf(text, sizeof text, "%.1f KB", bytes / 1e3);
    else
        std::snprintf(text, sizeof text, "%.2f MB", bytes / 1e6);
    return text;
}

// Prints the table; false when a column got a wrong result.
bool PrintTable(const TInput& input,
                uint64_t unpacked,
                int32_t repeats,
                const std::vector<TColumn>& columns,
                const std::string& packedSizes) {
    std::printf("\n%s: %s in %zu file%s%s; %s\n", input.Name.c_str(),
                Megabytes(static_cast<double>(unpacked)).c_str(), input.Files.size(),
                input.Files.size() == 1 ? "" : "s",
                input.StreamPerFile ? " (a gzip stream each)" : "", packedSizes.c_str());
    if (!input.Note.empty())
        std::printf("  (%s)\n", input.Note.c_str());
    const double ours = unpacked * repeats / 1e6 / columns[0].Best;
    std::printf("  %-26s %9s %12s %12s\n", "", "MB/s", "ours / this", "peak memory");
    for (const TColumn& column : columns) {
        const double rate = unpacked * repeats / 1e6 / column.Best;
        std::printf("  %-26s %9.1f %11.2fx %12s%s\n", column.Label.c_str(), rate, ours / rate,
                    Megabytes(static_cast<double>(column.Peak)).c_str(),
                    column.Good ? "" : "  WRONG RESULT");
    }
    return std::all_of(columns.begin(), columns.end(), [](const TColumn& c) { return c.Good; });
}

// ---- Whole processes: `ltarc test` against a process that only inflates a gzip file.

int RunProcessMode(const std::string& decoder, const fs::path& path) {
    const Bytes packed = ReadWholeFile(path);
    if (packed.size() < 4)
        return 1;
    if (decoder == "zlib") {
        // Streams through a buffer of 256 KB, as an inflating tool writing to a pipe does, so
        // that zlib is not charged for a buffer the size of the whole output.
        z_stream stream{};
        if (inflateInit2(&stream, 31) != Z_OK)
            return 1;
        Bytes out(256 * 1024);
        stream.next_in = const_cast<Bytef*>(packed.data());
        stream.avail_in = static_cast<uInt>(packed.size());
        int status = Z_OK;
        for (;;) {
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            status = inflate(&stream, Z_NO_FLUSH);  // checks the gzip CRC-32 at the end
            if (status == Z_STREAM_END && stream.avail_in > 0) {
                inflateReset(&stream);  // the next member: the next file
                status = Z_OK;
            }
            if (status != Z_OK)
                break;
        }
        inflateEnd(&stream);
        return status == Z_STREAM_END ? 0 : 1;
    }
    // libdeflate decodes each member into one buffer for its whole output. The last trailer
    // holds the last member's size; a buffer too small for an earlier member grows.
    size_t size = packed[packed.size() - 4] | packed[packed.size() - 3] << 8 |
                  packed[packed.size() - 2] << 16 |
                  static_cast<size_t>(packed[packed.size() - 1]) << 24;
    Bytes out(std::max<size_t>(size, 1));
    libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
    size_t at = 0;
    libdeflate_result status = LIBDEFLATE_SUCCESS;
    while (at < packed.size() && status == LIBDEFLATE_SUCCESS) {
        size_t used = 0, produced = 0;
        status = libdeflate_gzip_decompress_ex(decompressor, packed.data() + at,
                                               packed.size() - at, out.data(), out.size(), &used,
                                               &produced);
        if (status == LIBDEFLATE_INSUFFICIENT_SPACE) {
            out.resize(out.size() * 2);
            status = LIBDEFLATE_SUCCESS;
            continue;
        }
        at += used;
    }
    libdeflate_free_decompressor(decompressor);
    return status == LIBDEFLATE_SUCCESS ? 0 : 1;
}

// CPU time (user and system) of one child process, or a negative value when it fails.
double TimeProcess(const std::vector<std::string>& argv) {
    std::fflush(stdout);  // or the child would print what is still buffered a second time
    const pid_t child = fork();
    if (child == 0) {
        std::vector<char*> args;
        for (const std::string& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        std::freopen("/dev/null", "w", stdout);
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    const double seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

}  // namespace

int main(int argc, char** argv) {
    int32_t rounds = 7;
    bool smoke = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--process" && i + 2 < argc)
            return RunProcessMode(argv[i + 1], argv[i + 2]);
        if (arg == "--rounds" && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--smoke") {
            smoke = true;  // small inputs, one round: shows that every column runs and agrees
            rounds = 1;
        } else {
            std::fprintf(stderr, "usage: decode_bench [--rounds N] [--smoke]\n");
            return 2;
        }
    }
    libdeflate_set_memory_allocator(MeteredAlloc, MeteredFree);
    const fs::path self = fs::canonical("/proc/self/exe");
    const fs::path scratch = fs::temp_directory_path() / ("lt-decode-bench-" +
                                                          std::to_string(getpid()));
    fs::create_directories(scratch);

    std::vector<TInput> inputs;
    inputs.push_back(TextInput(smoke ? 100000 : 6000000));
    inputs.push_back(BinaryInput(smoke ? 100000 : 6000000));
    inputs.push_back(SoundInput(smoke ? 0.5 : 30.0));
    inputs.push_back(SmallFilesInput(smoke ? 50 : 1500));
    inputs.push_back(PayloadInput());

    std::printf(
        "Unpacked MB/s of CPU time, best of %d rounds; the columns take turns within each\n"
        "round.\n"
        "ours: the extraction run over our archive packed at level %d (entries verified by\n"
        "CRC-32, output discarded; or written to files). zlib (level 9) and libdeflate\n"
        "(level 12) decode gzip streams of the same bytes, joined, into memory, CRC-32\n"
        "included. memcpy copies the unpacked bytes. Peak memory: allocated by the decoder\n"
        "while it runs.\n",
        rounds, Packer::MaxLevel);

    struct TProcessRow {
        std::string Name;
        fs::path Archive, Zlib, Libdeflate;
    };
    std::vector<TProcessRow> processRows;
    bool allGood = true;
    for (TInput& input : inputs) {
        if (input.Files.empty()) {
            std::printf("\n%s: NO FILES (%s)\n", input.Name.c_str(), input.Note.c_str());
            allGood = false;
            continue;
        }
        for (const auto& file : input.Files)
            input.Joined.insert(input.Joined.end(), file.Data.begin(), file.Data.end());
        const uint64_t unpacked = input.Joined.size();
        Packer::TEncodeStats stats;
        const Bytes ours = PackOurs(input, fs::path(LT_BENCH_CACHE_DIR), stats);
        const TStreams zlibPacked = GzipStreams(input, GzipWithZlib);
        const TStreams libdeflatePacked = GzipStreams(input, GzipWithLibdeflate);
        // Small inputs are decoded several times per round, so that a round lasts long enough
        // for the clock.
        const int32_t repeats =
            static_cast<int32_t>(std::max<uint64_t>(1, 20000000 / std::max<uint64_t>(1, unpacked)));

        Bytes out(unpacked);
        std::memset(out.data(), 0, out.size());  // touched once, before any column runs
        const fs::path folder = scratch / input.Name;
        fs::create_directories(folder);
        TBenchRun run(ours);
        auto repeated = [repeats](std::function<bool()> once) {
            return [repeats, once] {
                bool good = true;
                for (int32_t i = 0; i < repeats; ++i)
                    good = once() && good;
                return good;
            };
        };
        std::vector<TColumn> columns;
        columns.push_back({"ours, output discarded", repeated([&] { return run.Verify(); })});
        columns.push_back({"ours, to files", repeated([&] { return run.ExtractTo(folder); })});
        columns.push_back(
            {"zlib inflate", repeated([&] { return InflateWithZlib(zlibPacked, out); })});
        columns.push_back({"libdeflate", repeated([&] {
                               return DecompressWithLibdeflate(libdeflatePacked, out);
                           })});
        columns.push_back({"memcpy", repeated([&] {
                               std::memcpy(out.data(), input.Joined.data(), unpacked);
                               return out[unpacked / 2] == input.Joined[unpacked / 2];
                           })});
        for (TColumn& column : columns) {
            column.Peak = PeakDuring([&] { column.Good = column.Run() && column.Good; });
        }
        for (int32_t round = 0; round < rounds; ++round) {
            for (TColumn& column : columns)
                column.Best = std::min(column.Best, Seconds(column.Run, column.Good));
        }
        char sizes[200];
        std::snprintf(sizes, sizeof sizes, "packed: ours %s, zlib %s, libdeflate %s",
                      Megabytes(static_cast<double>(ours.size())).c_str(),
                      Megabytes(static_cast<double>(zlibPacked.PackedSize())).c_str(),
                      Megabytes(static_cast<double>(libdeflatePacked.PackedSize())).c_str());
        allGood = PrintTable(input, unpacked, repeats, columns, sizes) && allGood;

        if (input.Name != "payload") {
            TProcessRow row{input.Name, scratch / (input.Name + ".rar"),
                            scratch / (input.Name + ".zlib.gz"),
                            scratch / (input.Name + ".libdeflate.gz")};
            WriteWholeFile(row.Archive, ours);
            WriteWholeFile(row.Zlib, zlibPacked.Concatenated());
            WriteWholeFile(row.Libdeflate, libdeflatePacked.Concatenated());
            processRows.push_back(row);
        }
    }

    std::printf(
        "\nWhole processes, CPU seconds, best of %d: `ltarc test` against a process that\n"
        "reads the gzip file and decodes it with zlib (through a 256 KB buffer) or libdeflate\n"
        "(into one buffer; small files: a gzip member each, one after the other). The last\n"
        "two columns are speed ratios (their time over ours).\n",
        rounds);
    std::printf("  %-12s %10s %10s %10s %11s %11s\n", "input", "ltarc test", "zlib",
                "libdeflate", "ours/zlib", "ours/libdef");
    const std::string ltarc = LT_LTARC_PATH;
    for (const TProcessRow& row : processRows) {
        double best[3] = {1e30, 1e30, 1e30};
        bool good = true;
        for (int32_t round = 0; round < rounds; ++round) {
            const double times[3] = {
                TimeProcess({ltarc, "test", row.Archive.string()}),
                TimeProcess({self.string(), "--process", "zlib", row.Zlib.string()}),
                TimeProcess({self.string(), "--process", "libdeflate", row.Libdeflate.string()})};
            for (int k = 0; k < 3; ++k) {
                good = good && times[k] >= 0;
                best[k] = std::min(best[k], times[k] >= 0 ? times[k] : 1e30);
            }
        }
        std::printf("  %-12s %10.3f %10.3f %10.3f %10.2fx %10.2fx%s\n", row.Name.c_str(), best[0],
                    best[1], best[2], best[1] / best[0], best[2] / best[0],
                    good ? "" : "  A PROCESS FAILED");
        allGood = allGood && good;
    }
    fs::remove_all(scratch);
    return allGood ? 0 : 1;
}
