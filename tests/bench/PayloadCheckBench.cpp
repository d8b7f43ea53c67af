// What the setup program's payload check costs at start-up: the check (every header and every
// entry's checksum, nothing written) timed on the release payload, side by side with a whole
// extraction of the same payload into a temporary folder, each as the median wall time and
// CPU time of the calling thread. Prints figures; asserts nothing.
// Without a release build, it packs the benchmarks' stand-in payload as the build packs the
// real one (not solid, the packer's default level) and says so.

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ArchiveCheck.h"
#include "ArchiveReader.h"
#include "ArchiveWriter.h"
#include "BenchPayload.h"
#include "ExtractHost.h"
#include "ExtractRun.h"
#include "PathNames.h"
#include "PlatformFile.h"

namespace fs = std::filesystem;

namespace {

constexpr int Rounds = 51;

class TFolderHost : public TExtractHost {
public:
    explicit TFolderHost(std::string folder) : FFolder(std::move(folder)) {}
    void OnGetTargetPath(const std::string& entryName, std::string& target) override {
        target = FFolder + "/" + NameOfPath(entryName);
    }

private:
    std::string FFolder;
};

// CPU time of this thread, in microseconds: on a machine that other jobs share, the wall
// time also counts the waits for a core.
double ThreadMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + now.tv_nsec / 1e3;
}

struct TMedians {
    double Wall = 0;  // microseconds
    double Cpu = 0;
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Median wall and CPU time of `rounds` calls; false when a call failed.
template <typename TCall>
bool MedianMicroseconds(TCall call, TMedians& medians) {
    std::vector<double> wall, cpu;
    for (int round = 0; round < Rounds; round++) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = ThreadMicroseconds();
        if (!call())
            return false;
        cpu.push_back(ThreadMicroseconds() - cpuStart);
        const auto end = std::chrono::steady_clock::now();
        wall.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    medians = {Median(wall), Median(cpu)};
    return true;
}

// The entries' unpacked sizes of the registered payload added up, as the build records them
// for setup.exe.
int64_t UnpackedTotalOfPayload() {
    TMyResourceStream stream;
    int64_t total = 0;
    if (!stream.Open("#101"))
        return total;
    TArchiveReader reader(stream, nullptr);
    if (reader.Open()) {
        while (reader.NextEntry())
            total += reader.FileHeader.UnpackedSize;
    }
    return total;
}

// The release payload, or the stand-in packed here; empty when neither can be had.
std::vector<uint8_t> LoadPayload(std::string& origin) {
    std::ifstream in(LT_RELEASE_PAYLOAD_PATH, std::ios::binary);
    std::vector<uint8_t> payload((std::istreambuf_iterator<char>(in)),
                                 std::istreambuf_iterator<char>());
    if (!payload.empty()) {
        origin = "release payload (" LT_RELEASE_PAYLOAD_PATH ")";
        return payload;
    }
    const TBenchPayload standIn = LoadBenchPayload();
    origin = "payload packed here from " + standIn.Origin;
    std::string error;
    if (standIn.Files.empty() ||
        !Packer::BuildArchive(standIn.Files, Packer::TPackOptions{}, payload, error)) {
        std::fprintf(stderr, "no payload: %s %s\n", origin.c_str(), error.c_str());
        payload.clear();
    }
    return payload;
}

}  // namespace

int main() {
    std::string origin;
    std::vector<uint8_t> payload = LoadPayload(origin);
    if (payload.empty())
        return 1;
    Platform::RegisterResource("#101", "ARC", payload.data(), static_cast<int32_t>(payload.size()));
    const int64_t unpackedTotal = UnpackedTotalOfPayload();
    const fs::path folder = fs::temp_directory_path() / "lt-payload-check-bench";
    fs::remove_all(folder);
    fs::create_directories(folder);

    TMedians checkTime, extractTime;
    const bool checked = MedianMicroseconds(
        [&] {
            TMyResourceStream archive;
            archive.Open("#101");
            return CheckArchive(archive, unpackedTotal) == ResultOk;
        },
        checkTime);
    const bool extracted = MedianMicroseconds(
        [&] {
            TFolderHost host(folder.string());
            TMyResourceStream archive;
            archive.Open("#101");
            TExtractRun run(host);
            return run.ExtractArchive(archive) == ResultOk;
        },
        extractTime);
    fs::remove_all(folder);
    Platform::RegisterResource("#101", "ARC", nullptr, 0);
    if (!checked || !extracted) {
        std::fprintf(stderr, "the payload did not pass (check %d, extraction %d)\n", checked,
                     extracted);
        return 1;
    }
    std::printf("%s\n%zu bytes packed, %lld unpacked; median of %d runs\n", origin.c_str(),
                payload.size(), static_cast<long long>(unpackedTotal), Rounds);
    std::printf("%-44s %10s %10s\n", "", "wall", "CPU");
    std::printf("%-44s %7.0f us %7.0f us\n", "payload check (setup.exe, before page 1)",
                checkTime.Wall, checkTime.Cpu);
    std::printf("%-44s %7.0f us %7.0f us\n", "whole extraction into a temporary folder",
                extractTime.Wall, extractTime.Cpu);
    return 0;
}
