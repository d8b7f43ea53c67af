// Damaged copies of the release payload, as a broken download or a bad disk gives them: every
// truncation length, and seeded bit flips in the headers and in the packed data. The setup
// program checks its payload before its first page (CheckArchive: every header, every entry's
// checksum, the unpacked total its build recorded) and installs only a payload that passed.
// Each damaged copy must end with a defined failure code, or install every file correctly:
// never a success with a file missing or wrong, never a broken, stray or temporary file left,
// nothing outside the folder.
//
// The release payload is packed by the i686 build, which the two commands build before any
// test runs; the native builds read it when the test runs.
#include <gtest/gtest.h>

#ifdef LT_RELEASE_PAYLOAD_PATH

#include <filesystem>
#include <map>

#include "ArchiveCheck.h"
#include "ArchiveReader.h"
#include "ExtractResult.h"
#include "PackerTestData.h"
#include "PathNames.h"
#include "PlatformFile.h"
#include "support/ExtractionRun.h"
#include "support/MemoryStream.h"
#include "support/TestFiles.h"

namespace {

using PackerTest::Bytes;
using TFiles = std::map<std::string, Bytes>;  // by path relative to the run's folder

// Which bytes of an intact archive are headers and which are packed data, from the reader's
// own walk.
struct TLayout {
    std::vector<size_t> HeaderBytes, DataBytes;
    int64_t UnpackedTotal = 0;
};
TLayout LayoutOf(const Bytes& archive) {
    TLayout layout;
    TMemoryStream stream(archive);
    TArchiveReader reader(stream, nullptr);
    EXPECT_TRUE(reader.Open());
    size_t headerEnd = static_cast<size_t>(stream.GetPosition());  // marker and main header
    for (size_t pos = 0; pos < headerEnd; pos++)
        layout.HeaderBytes.push_back(pos);
    while (reader.NextEntry()) {
        for (int32_t pos = reader.BlockStart; pos < reader.DataStart(); pos++)
            layout.HeaderBytes.push_back(static_cast<size_t>(pos));
        for (int64_t pos = reader.DataStart();
             pos < int64_t{reader.DataStart()} + reader.DataSize(); pos++)
            layout.DataBytes.push_back(static_cast<size_t>(pos));
        layout.UnpackedTotal += reader.FileHeader.UnpackedSize;
    }
    EXPECT_EQ(reader.Damage, ResultOk);
    EXPECT_EQ(layout.HeaderBytes.size() + layout.DataBytes.size(), archive.size())
        << "the archive holds bytes outside its blocks";
    return layout;
}

// Every file under `root`, by relative path with '/' separators.
TFiles FilesUnder(const std::filesystem::path& root) {
    TFiles files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.is_regular_file())
            files[entry.path().lexically_relative(root).generic_string()] =
                ReadWholeFile(entry.path().string());
    }
    return files;
}

struct TInstallOutcome {
    TExtractResult Result = ResultOk;  // the check's failure, or the extraction's code
    TFiles Files;                      // everything under the run's folder afterwards
};

class DamagedPayloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The release is another build's output: a build of its own (a plain native build)
        // has none, and says so instead of failing.
        if (!std::filesystem::exists(LT_RELEASE_PAYLOAD_PATH))
            GTEST_SKIP() << "no release payload at " << LT_RELEASE_PAYLOAD_PATH
                         << ": build the i686 release (build.sh does) or set LT_RELEASE_BUILD";
        FArchive = ReadWholeFile(LT_RELEASE_PAYLOAD_PATH);
        ASSERT_GT(FArchive.size(), 20u)
            << "an unreadable release payload at " << LT_RELEASE_PAYLOAD_PATH;
        FLayout = LayoutOf(FArchive);
        const TInstallOutcome intact = Install(FArchive.data(), FArchive.size());
        ASSERT_EQ(intact.Result, ResultOk);
        FIntact = intact.Files;
        ASSERT_FALSE(FIntact.empty());
    }

    // What the installer does with `size` bytes at `data`, served as its payload: the check,
    // then, when it passes, the extraction into "target" below a fresh folder, each entry under
    // its file name as the setup worker places it. The check writes nothing.
    TInstallOutcome Install(const uint8_t* data, size_t size) {
        TInstallOutcome outcome;
        TMemoryStream payload(std::vector<uint8_t>(data, data + size));
        outcome.Result = CheckArchive(payload, FLayout.UnpackedTotal);
        if (outcome.Result != ResultOk)
            return outcome;
        TTempFolder root;
        const std::filesystem::path target = root.Path() / "target";
        std::filesystem::create_directory(target);
        TRecordingHost host;
        host.TargetFor = [&](const std::string& name, std::string& path) {
            path = (target / NameOfPath(name)).string();
        };
        outcome.Result = RunExtraction(Bytes(data, data + size), host);
        outcome.Files = FilesUnder(root.Path());
        return outcome;
    }

    // A failure code the run defines, or every file as the intact payload installs it; any
    // file left must be one of those, byte for byte.
    void ExpectSound(const TInstallOutcome& outcome) {
        if (outcome.Result == ResultOk) {
            EXPECT_EQ(outcome.Files, FIntact) << "a success that installed something else";
            return;
        }
        EXPECT_TRUE(IsDefinedResult(outcome.Result)) << "code " << outcome.Result;
        for (const auto& [path, bytes] : outcome.Files) {
            const auto original = FIntact.find(path);
            if (original == FIntact.end())
                ADD_FAILURE() << "a file that no intact install leaves: " << path;
            else
                EXPECT_TRUE(original->second == bytes) << "a broken file was left: " << path;
        }
    }

    Bytes FArchive;
    TLayout FLayout;
    TFiles FIntact;
};

TEST_F(DamagedPayloadTest, EveryTruncationLength) {
    std::map<int32_t, int32_t> codes;
    // One stream, cut shorter length by length: a copy of the payload for each length would
    // make the test quadratic in the payload's size (minutes under the sanitizers).
    TMemoryStream payload(FArchive);
    for (size_t length = FArchive.size(); length-- > 0;) {
        payload.CutTo(length);
        TInstallOutcome outcome;
        outcome.Result = CheckArchive(payload, FLayout.UnpackedTotal);
        if (outcome.Result == ResultOk)  // the check passed it: what does the install do?
            outcome = Install(FArchive.data(), length);
        if (outcome.Result == ResultOk || !IsDefinedResult(outcome.Result) ||
            !outcome.Files.empty()) {
            SCOPED_TRACE("truncated to " + std::to_string(length) + " bytes");
            EXPECT_NE(outcome.Result, ResultOk) << "a truncated payload passed as whole";
            ExpectSound(outcome);
            return;  // one report is enough to find the fault
        }
        codes[outcome.Result]++;
    }
    std::printf("truncations: %zu lengths, every one refused; codes:", FArchive.size());
    for (const auto& [code, count] : codes)
        std::printf(" %d x%d", code, count);
    std::printf("\n");
}

// Seeded flips of 1 to 3 bits, all within the headers or all within the packed data.
TEST_F(DamagedPayloadTest, SeededBitFlipsInHeadersAndData) {
    ASSERT_FALSE(FLayout.HeaderBytes.empty());
    ASSERT_FALSE(FLayout.DataBytes.empty());
    constexpr int32_t HeaderFlips = 1500;
    // Each flip in the data costs a check of the whole payload. The sanitizer build, which is
    // there for memory faults that the fuzz targets chase too, takes a tenth of them.
#ifdef LT_UNDER_SANITIZERS
    constexpr int32_t DataFlips = 100;
#else
    constexpr int32_t DataFlips = 1000;
#endif
    uint32_t seed = 20261212;
    auto next = [&seed]() {
        seed = seed * 1664525 + 1013904223;
        return seed >> 8;
    };
    std::map<int32_t, int32_t> codes;
    for (int32_t run = 0; run < HeaderFlips + DataFlips; run++) {
        const bool inHeaders = run < HeaderFlips;
        const std::vector<size_t>& region = inHeaders ? FLayout.HeaderBytes : FLayout.DataBytes;
        Bytes damaged = FArchive;
        std::string flipped;
        const int32_t bits = 1 + static_cast<int32_t>(next() % 3);
        for (int32_t i = 0; i < bits; i++) {
            const size_t at = region[next() % region.size()];
            const int32_t bit = static_cast<int32_t>(next() % 8);
            damaged[at] ^= static_cast<uint8_t>(1 << bit);
            flipped += " " + std::to_string(at) + "." + std::to_string(bit);
        }
        SCOPED_TRACE("run " + std::to_string(run) + ", bits flipped (byte.bit):" + flipped);
        const TInstallOutcome outcome = Install(damaged.data(), damaged.size());
        // Every header byte is under a checksum. Packed data may carry bits that change no
        // output (the length of a code the entry never sends, the unused tail of its last
        // byte): there a correct install is sound too.
        if (inHeaders && damaged != FArchive) {
            EXPECT_NE(outcome.Result, ResultOk) << "a damaged header passed as whole";
        }
        ExpectSound(outcome);
        codes[outcome.Result]++;
        if (HasFailure())
            return;
    }
    std::printf("bit flips: %d in headers, %d in packed data; codes:", HeaderFlips, DataFlips);
    for (const auto& [code, count] : codes)
        std::printf(" %d x%d", code, count);
    std::printf("\n");
}

}  // namespace

#endif
