// The payload archive this build packed: what the installer relies on.
#include <gtest/gtest.h>

#ifdef LT_PAYLOAD_ARCHIVE_PATH

#include <algorithm>

#include "ArchiveReader.h"
#include "PackerTestData.h"
#include "PayloadInfo.h"
#include "PlatformFile.h"
#include "support/MemoryStream.h"
#include "support/TestFiles.h"

namespace {

TEST(PayloadArchive, HoldsWhatTheInstallerExpects) {
    const std::vector<uint8_t> archive = ReadWholeFile(LT_PAYLOAD_ARCHIVE_PATH);
    ASSERT_GT(archive.size(), 20u);
    EXPECT_EQ(archive[0], 0x72);  // the lower-case marker

    TMemoryStream stream(archive);
    TArchiveReader reader(stream, nullptr);
    ASSERT_TRUE(reader.Open());
    EXPECT_FALSE(reader.SolidArchive);
    std::vector<std::string> names;
    std::vector<std::string> multimediaEntries;
    int64_t total = 0;
    while (reader.NextEntry()) {
        names.push_back(reader.EntryName);
        // The first bit of an entry's packed data is its first table header's multimedia flag.
        const int64_t dataAt = reader.DataStart();
        if (reader.DataSize() > 0 && dataAt >= 0 && dataAt < int64_t(archive.size()) &&
            (archive[size_t(dataAt)] & 0x80))
            multimediaEntries.push_back(reader.EntryName);
        total += reader.FileHeader.UnpackedSize;
        EXPECT_EQ(reader.FileHeader.BlockFlags & 0x10, 0);
    }
    EXPECT_EQ(reader.Damage, ResultOk);

    EXPECT_EQ(std::count_if(
                  names.begin(), names.end(),
                  [](const std::string& name) { return name.find(".scr") != std::string::npos; }),
              1);
    EXPECT_NE(std::find(names.begin(), names.end(), "LTRemove.exe"), names.end());
    EXPECT_EQ(total, TotalUnpackedSize);
    // The sampled sound and the picture go through the multimedia mode, so every install
    // decodes it.
    EXPECT_EQ(multimediaEntries, (std::vector<std::string>{"Tapestry.bmp", "Chime.wav"}));

    const PackerTest::TExtracted extracted = PackerTest::ExtractThroughRun(archive, names);
    EXPECT_EQ(extracted.Result, 0);
    size_t extractedBytes = 0;
    for (const auto& file : extracted.Files)
        extractedBytes += file.size();
    EXPECT_EQ(extractedBytes, static_cast<size_t>(TotalUnpackedSize));
}

}  // namespace

#endif
