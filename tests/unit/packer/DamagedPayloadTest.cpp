// Damaged copies of the payload archive, as a broken download or a bad disk gives them: every
// truncation length, and seeded bit flips in the headers and in the packed data. The setup
// program checks its payload before it installs (every header, every entry's checksum, and
// the unpacked total the build recorded) and then extracts it. Each damaged copy must end with
// a defined failure code, or install every file correctly: never a success with a file
// missing or wrong, never a broken, stray or temporary file left, nothing outside the folder.
#include <gtest/gtest.h>

#ifdef LT_PAYLOAD_ARCHIVE_PATH

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "ArchiveReader.h"
#include "ExtractContext.h"
#include "ExtractDriver.h"
#include "PackerTestData.h"
#include "Paths.h"
#include "PayloadInfo.h"
#include "support/ExtractionRun.h"
#include "support/TestFiles.h"

namespace {

using PackerTest::Bytes;
using TFiles = std::map<std::string, Bytes>;  // by path relative to the run's folder

// The failure codes an extraction run may end with.
const std::set<int32_t> DefinedFailures = {1, 2, 3, 8, 9, 10, 11};

uint32_t Read16(const Bytes& bytes, size_t at) {
    return bytes[at] | (bytes[at + 1] << 8);
}
uint32_t Read32(const Bytes& bytes, size_t at) {
    return Read16(bytes, at) | (Read16(bytes, at + 2) << 16);
}

// Which bytes of an intact archive are headers and which are packed data, from the block
// sizes (marker, main header, then each block's header and the data its size field counts).
struct TLayout {
    std::vector<size_t> HeaderBytes, DataBytes;
};
TLayout LayoutOf(const Bytes& archive) {
    TLayout layout;
    constexpr size_t MarkerSize = 7;
    size_t pos = 0;
    for (; pos < MarkerSize; pos++)
        layout.HeaderBytes.push_back(pos);
    while (pos + 7 <= archive.size()) {
        const uint32_t flags = Read16(archive, pos + 3);
        const size_t headSize = Read16(archive, pos + 5);
        const bool hasData = archive[pos + 2] == 0x74 || (flags & 0x8000) != 0;
        const size_t dataSize = hasData ? Read32(archive, pos + 7) : 0;
        for (size_t i = 0; i < headSize; i++)
            layout.HeaderBytes.push_back(pos + i);
        for (size_t i = 0; i < dataSize; i++)
            layout.DataBytes.push_back(pos + headSize + i);
        pos += headSize + dataSize;
    }
    EXPECT_EQ(pos, archive.size()) << "the archive's blocks do not add up to its size";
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

// The setup program's payload check before its first page: every header and every entry's
// checksum, nothing written, and the unpacked sizes of the entries adding up to the total the
// build recorded. 0 when the payload is whole.
int32_t CheckPayload(const Bytes& archive) {
    BuildCrcTable();
    ExtractResult = 0;
    int64_t total = 0;
    bool entryStarting = false;
    bool readerComplained = false;  // "Broken header", "Unexpected end of file"
    OnErrorMessage = [&](const std::string&) { readerComplained = true; };
    OnStatusMessage = [&](const std::string&) { entryStarting = true; };
    OnProgress = [&](int32_t done, int32_t size) {
        if (entryStarting && done == 0)
            total += size;
        entryStarting = false;
    };
    VerifyOnly = true;
    int32_t result = RunExtraction(archive);
    VerifyOnly = false;
    OnErrorMessage = nullptr;
    OnStatusMessage = nullptr;
    OnProgress = nullptr;
    ExtractResult = 0;
    if (result == 0 && (readerComplained || total != TotalUnpackedSize))
        result = 3;
    return result;
}

struct TInstallOutcome {
    int32_t Result = -1;  // the check's failure, or the extraction's code
    TFiles Files;         // everything found under the run's folder afterwards
};

// What the installer does with `archive`: the check, then, when it passes, the extraction
// into "target" below a fresh folder, each entry under its file name as the setup worker
// places it.
TInstallOutcome Install(const Bytes& archive) {
    TTempFolder root;
    const std::filesystem::path target = root.Path() / "target";
    std::filesystem::create_directory(target);
    TInstallOutcome outcome;
    outcome.Result = CheckPayload(archive);
    if (outcome.Result == 0) {
        BuildCrcTable();
        ExtractResult = 0;
        OnGetTargetPath = [&](const std::string& name, std::string& path) {
            path = (target / NameOfPath(name)).string();
        };
        outcome.Result = RunExtraction(archive);
        OnGetTargetPath = nullptr;
        ExtractResult = 0;
    }
    outcome.Files = FilesUnder(root.Path());
    return outcome;
}

class DamagedPayloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        FArchive = ReadWholeFile(LT_PAYLOAD_ARCHIVE_PATH);
        ASSERT_GT(FArchive.size(), 20u);
        const TInstallOutcome intact = Install(FArchive);
        ASSERT_EQ(intact.Result, 0);
        FIntact = intact.Files;
        ASSERT_FALSE(FIntact.empty());
    }

    // A failure code the run defines, or every file as the intact payload installs it; any
    // file left must be one of those, byte for byte.
    void ExpectSound(const TInstallOutcome& outcome) {
        if (outcome.Result == 0) {
            EXPECT_EQ(outcome.Files, FIntact) << "a success that installed something else";
            return;
        }
        EXPECT_TRUE(DefinedFailures.count(outcome.Result)) << "code " << outcome.Result;
        for (const auto& [path, bytes] : outcome.Files) {
            const auto original = FIntact.find(path);
            if (original == FIntact.end())
                ADD_FAILURE() << "a file that no intact install leaves: " << path;
            else
                EXPECT_TRUE(original->second == bytes) << "a broken file was left: " << path;
        }
    }

    Bytes FArchive;
    TFiles FIntact;
};

TEST_F(DamagedPayloadTest, EveryTruncationLength) {
    int32_t failures = 0;
    for (size_t length = 0; length < FArchive.size(); length++) {
        SCOPED_TRACE("truncated to " + std::to_string(length) + " bytes");
        const TInstallOutcome outcome = Install(Bytes(FArchive.begin(), FArchive.begin() + length));
        EXPECT_NE(outcome.Result, 0) << "a truncated payload passed as whole";
        ExpectSound(outcome);
        failures += outcome.Result != 0;
        if (HasFailure())
            return;  // one report is enough to find the fault
    }
    std::printf("truncations: %zu lengths, %d refused\n", FArchive.size(), failures);
}

// Seeded flips of 1 to 3 bits, all within the headers or all within the packed data.
TEST_F(DamagedPayloadTest, SeededBitFlipsInHeadersAndData) {
    const TLayout layout = LayoutOf(FArchive);
    ASSERT_FALSE(layout.HeaderBytes.empty());
    ASSERT_FALSE(layout.DataBytes.empty());
    constexpr int32_t FlipsPerRegion = 1500;
    uint32_t seed = 20261212;
    auto next = [&seed]() {
        seed = seed * 1664525 + 1013904223;
        return seed >> 8;
    };
    std::map<int32_t, int32_t> codes;
    for (int32_t run = 0; run < 2 * FlipsPerRegion; run++) {
        const std::vector<size_t>* region = run < FlipsPerRegion ? &layout.HeaderBytes
                                                                 : &layout.DataBytes;
        Bytes damaged = FArchive;
        std::string flipped;
        const int32_t bits = 1 + static_cast<int32_t>(next() % 3);
        for (int32_t i = 0; i < bits; i++) {
            const size_t at = (*region)[next() % region->size()];
            const int32_t bit = static_cast<int32_t>(next() % 8);
            damaged[at] ^= static_cast<uint8_t>(1 << bit);
            flipped += " " + std::to_string(at) + "." + std::to_string(bit);
        }
        SCOPED_TRACE("run " + std::to_string(run) + ", bits flipped (byte.bit):" + flipped);
        const TInstallOutcome outcome = Install(damaged);
        // Every header byte is under a checksum. Packed data may carry bits that change no
        // output (the length of a code the entry never sends, the unused tail of its last
        // byte): there a correct install is sound too.
        if (region == &layout.HeaderBytes && damaged != FArchive) {
            EXPECT_NE(outcome.Result, 0) << "a damaged header passed as whole";
        }
        ExpectSound(outcome);
        codes[outcome.Result]++;
        if (HasFailure())
            return;
    }
    std::printf("bit flips: %d runs; outcome codes:", 2 * FlipsPerRegion);
    for (const auto& [code, count] : codes)
        std::printf(" %d x%d", code, count);
    std::printf("\n");
}

}  // namespace

#endif
