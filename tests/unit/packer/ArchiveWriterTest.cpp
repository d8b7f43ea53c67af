// The container the packer lays out, checked field by field with the project's block reader.
#include <gtest/gtest.h>

#include "ArchiveReader.h"
#include "ArchiveWriter.h"
#include "Crc32.h"
#include "PackerTestData.h"
#include "PlatformFile.h"
#include "Streams.h"
#include "support/MemoryStream.h"

namespace {

using namespace PackerTest;
using Packer::TPackEntry;
using Packer::TPackOptions;

uint32_t Read16(const Bytes& bytes, size_t at) {
    return bytes[at] | (bytes[at + 1] << 8);
}

Bytes Build(const std::vector<TPackEntry>& entries, const TPackOptions& options) {
    Bytes archive;
    std::string error;
    EXPECT_TRUE(Packer::BuildArchive(entries, options, archive, error)) << error;
    return archive;
}

// The file headers of an archive as the reader finds them, checksums checked by the reader.
class ReadBackTest : public ::testing::Test {
protected:
    std::vector<TArcFileHeader> Walk(const Bytes& archive) {
        std::vector<TArcFileHeader> headers;
        TMemoryStream stream(archive);
        TArchiveReader reader(stream, nullptr);
        EXPECT_TRUE(reader.Open());
        FNames.clear();
        while (reader.NextEntry()) {
            headers.push_back(reader.FileHeader);
            FNames.push_back(reader.EntryName);
        }
        EXPECT_EQ(reader.Damage, ResultOk);  // no header checksum failed, the walk reached the end
        FSolid = reader.SolidArchive;
        return headers;
    }

    std::vector<std::string> FNames;
    bool FSolid = false;
};

TEST_F(ReadBackTest, HeadersCarryTheEntryFields) {
    TPackEntry text = Entry("folder\\Readme.txt", TextLike(5000, 1));
    text.DosTime = 0x2B5A6C21;
    text.Attributes = 0x21;
    const std::vector<TPackEntry> entries = {text, Entry("noise.bin", RandomBytes(3000, 2)),
                                             Entry("empty.txt", {})};
    const Bytes archive = Build(entries, {});
    const Bytes marker = {0x72, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};
    EXPECT_TRUE(std::equal(marker.begin(), marker.end(), archive.begin()));
    EXPECT_EQ(Read16(archive, 7), 0x90CFu);  // main header of a plain archive: fixed bytes
    const std::vector<TArcFileHeader> headers = Walk(archive);
    ASSERT_EQ(headers.size(), 3u);
    EXPECT_FALSE(FSolid);
    EXPECT_EQ(FNames, (std::vector<std::string>{"folder\\Readme.txt", "noise.bin", "empty.txt"}));
    struct Expect {
        uint8_t method;
        uint32_t dosTime, attributes;
    };
    // Random bytes and an empty file do not pay to compress: stored.
    const Expect expect[] = {
        {0x33, 0x2B5A6C21, 0x21}, {0x30, 0x2B5A6C21, 0x20}, {0x30, 0x2B5A6C21, 0x20}};
    for (size_t i = 0; i < headers.size(); ++i) {
        SCOPED_TRACE(i);
        const TArcFileHeader& h = headers[i];
        EXPECT_EQ(h.BlockFlags, 0x8000);
        EXPECT_EQ(h.NeededVersion, 20);
        EXPECT_EQ(h.PackMethod, expect[i].method);
        EXPECT_EQ(h.FileDosTime, expect[i].dosTime);
        EXPECT_EQ(h.FileAttributes, expect[i].attributes);
        EXPECT_EQ(h.HeaderSize, 32 + entries[i].Name.size());
        EXPECT_EQ(h.UnpackedSize, static_cast<uint32_t>(entries[i].Data.size()));
        EXPECT_EQ(h.DataCrc, Packer::Crc32Of(entries[i].Data.data(), entries[i].Data.size()));
        if (h.PackMethod == 0x30)
            EXPECT_EQ(h.PackedSize, h.UnpackedSize);
        else
            EXPECT_LT(h.PackedSize, h.UnpackedSize / 2);
    }
}

TEST_F(ReadBackTest, SolidLevelAndMarkerOptions) {
    const std::vector<TPackEntry> entries = {Entry("a.txt", TextLike(3000, 3)),
                                             Entry("b.bin", RandomBytes(1000, 4)),
                                             Entry("c.txt", {})};
    TPackOptions options;
    options.Solid = true;
    options.Level = 5;
    options.UpperCaseMarker = true;
    const Bytes archive = Build(entries, options);
    EXPECT_EQ(archive[0], 0x52);
    const std::vector<TArcFileHeader> headers = Walk(archive);
    ASSERT_EQ(headers.size(), 3u);
    EXPECT_TRUE(FSolid);
    // Only the first entry starts a fresh decoder; all stay packed to keep it in step.
    const uint16_t flags[] = {0x8000, 0x8010, 0x8010};
    for (size_t i = 0; i < headers.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(headers[i].BlockFlags, flags[i]);
        EXPECT_EQ(headers[i].PackMethod, 0x35);
    }
    EXPECT_EQ(headers[2].PackedSize, 0u);  // an empty solid entry needs no data at all
}

TEST(ArchiveWriter, RefusesEntriesItCannotStore) {
    for (const std::string& name : {std::string(), std::string(Packer::MaxNameLength + 1, 'n')}) {
        SCOPED_TRACE(name.size());
        Bytes archive;
        std::string error;
        EXPECT_FALSE(Packer::BuildArchive({Entry(name, {1, 2, 3})}, {}, archive, error));
        EXPECT_NE(error.find("name"), std::string::npos);
    }
}

}  // namespace
