// An entry is good only when exactly its unpacked size came out and the checksum matches: packed
// data that ends early never passes as a short file, however its checksum was made, and a
// stored entry may carry packed bytes beyond its size, which are read and dropped. Entries come
// from the packer (compressed) and the test builder (stored); sizes up to 4 GiB - 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "ArchiveWriter.h"
#include "support/LzDecoderProbe.h"
#include "PackerTestData.h"
#include "PathNames.h"
#include "support/ArchiveBuilder.h"
#include "support/ExtractionRun.h"
#include "support/MemoryStream.h"
#include "support/TestFiles.h"

namespace {

using PackerTest::Bytes;
using TestArchive::StoredDeclaring;
using TestArchive::StoredPadded;
using TestArchive::TEntry;

constexpr size_t FirstHeaderAt = 7 + 13;  // marker and main header

uint16_t Get16(const Bytes& bytes, size_t at) {
    return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}
uint32_t Get32(const Bytes& bytes, size_t at) {
    return Get16(bytes, at) | static_cast<uint32_t>(Get16(bytes, at + 2)) << 16;
}

// The one entry of a packer archive of `data`, as the test builder writes entries.
TEntry Compressed(const std::string& name, const Bytes& data) {
    Bytes archive;
    std::string error;
    EXPECT_TRUE(Packer::BuildArchive({PackerTest::Entry(name, data)}, {}, archive, error)) << error;
    const size_t headerSize = Get16(archive, FirstHeaderAt + 5);
    const uint32_t packedSize = Get32(archive, FirstHeaderAt + 7);
    TEntry entry;
    entry.Name = name;
    const auto dataAt = archive.begin() + static_cast<std::ptrdiff_t>(FirstHeaderAt + headerSize);
    entry.Packed.assign(dataAt, dataAt + packedSize);
    entry.UnpackedSize = static_cast<uint32_t>(data.size());
    entry.DataCrc = TestArchive::Crc32(data);
    entry.PackMethod = archive[FirstHeaderAt + 25];
    EXPECT_NE(entry.PackMethod, MethodStored);
    return entry;
}

// What the decoder makes of `entry`'s packed data when its header declares `declared` bytes:
// the bytes it gives, which a damaged entry's checksum may have been made of.
Bytes DecodedBytes(const TEntry& entry, uint32_t declared) {
    TLzDecoderProbe decoder;
    EXPECT_TRUE(decoder.AllocateWindow());
    TMemoryStream source(entry.Packed);
    TMemoryStream sink;
    decoder.StartEntry(&source, &sink, static_cast<uint32_t>(entry.Packed.size()), declared);
    decoder.DecodeEntry(false);
    return sink.Data();
}

// `entry` declaring `declared` bytes, with the checksum of what its data really gives: only the
// size can tell that it is short.
TEntry Declaring(TEntry entry, uint32_t declared) {
    entry.UnpackedSize = declared;
    entry.DataCrc = TestArchive::Crc32(DecodedBytes(entry, declared));
    return entry;
}

// The packed data cut to `keep` bytes, its checksum that of what the cut data gives.
TEntry CutData(TEntry entry, size_t keep) {
    entry.Packed.resize(keep);
    entry.DataCrc = TestArchive::Crc32(DecodedBytes(entry, entry.UnpackedSize));
    return entry;
}

Bytes Prefix(const Bytes& bytes, size_t count) {
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count));
}

using TFiles = std::map<std::string, Bytes>;

struct TSizeCase {
    const char* what;
    std::vector<TEntry> entries;
    TFiles expected;  // every file afterwards, by name; an entry missing here failed
};

TFiles FilesIn(const std::filesystem::path& folder) {
    TFiles files;
    for (const auto& item : std::filesystem::directory_iterator(folder))
        files[item.path().filename().string()] = ReadWholeFile(item.path().string());
    return files;
}

TEST(EntrySizeTest, OnlyWholeEntriesPassInBothModes) {
    const Bytes text = PackerTest::TextLike(200000, 7);
    const Bytes small = PackerTest::TextLike(100, 3);
    const Bytes chunk = PackerTest::RandomBytes(StoredChunkSize, 5);
    const TEntry packed = Compressed("packed.txt", text);
    ASSERT_LT(packed.Packed.size(), text.size() / 2);

    std::vector<TEntry> fourteen;
    TFiles fourteenFiles;
    for (int i = 0; i < 14; i++) {
        const std::string name = "entry" + std::to_string(i) + ".bin";
        const Bytes contents = PackerTest::TextLike(1000 + 37 * i, i);
        fourteen.push_back(StoredPadded(name, contents, i % 4 == 1 ? 9 + i : 0));
        fourteenFiles[name] = contents;
    }

    const TSizeCase cases[] = {
        // Stored entries with more packed bytes than their size: the first UnpackedSize bytes.
        {"stored, padded by 7", {StoredPadded("s.bin", small, 7)}, {{"s.bin", small}}},
        {"stored, padded 300 past the copy buffer",
         {StoredPadded("s.bin", small, StoredChunkSize + 300 - small.size())},
         {{"s.bin", small}}},
        {"stored, packed bytes exactly the copy buffer",
         {StoredPadded("s.bin", small, StoredChunkSize - small.size())},
         {{"s.bin", small}}},
        {"stored, a whole copy buffer and padding",
         {StoredPadded("s.bin", chunk, 16)},
         {{"s.bin", chunk}}},
        {"stored, empty with junk after it", {StoredPadded("e.bin", {}, 5)}, {{"e.bin", {}}}},
        {"padded entries among fourteen", fourteen, fourteenFiles},
        // The short direction fails, stored or compressed, whatever the checksum says.
        {"stored, fewer packed bytes than its size",
         {StoredDeclaring("s.bin", small, static_cast<uint32_t>(small.size() + 1))},
         {}},
        {"stored, declaring 4 GiB - 1", {StoredDeclaring("s.bin", small, 0xFFFFFFFF)}, {}},
        {"compressed, as packed", {packed}, {{"packed.txt", text}}},
        {"compressed, declaring fewer bytes than its data holds",
         {Declaring(packed, 1000)},
         {{"packed.txt", Prefix(text, 1000)}}},
        {"compressed, declaring 1 MB", {Declaring(packed, 1 << 20)}, {}},
        {"compressed, declaring 2 GiB", {Declaring(packed, 0x80000000)}, {}},
        {"compressed, declaring 4 GiB - 1", {Declaring(packed, 0xFFFFFFFF)}, {}},
        {"compressed, data cut mid-stream", {CutData(packed, packed.Packed.size() / 2)}, {}},
    };
    for (const TSizeCase& c : cases) {
        SCOPED_TRACE(c.what);
        TestArchive::TBuilder builder;
        builder.Start();
        for (const TEntry& entry : c.entries)
            builder.File(entry);
        const Bytes archive = builder.Result();
        const TExtractResult expected =
            c.expected.size() == c.entries.size() ? ResultOk : ResultBadChecksum;

        TTempFolder folder;
        TRecordingHost host;
        host.TargetFor = [&](const std::string& name, std::string& target) {
            target = (folder.Path() / NameOfPath(name)).string();
        };
        EXPECT_EQ(RunExtraction(archive, host), expected);
        const TFiles files = FilesIn(folder.Path());
        EXPECT_EQ(files.size(), c.expected.size());
        for (const auto& [name, bytes] : c.expected) {
            const auto file = files.find(name);
            ASSERT_NE(file, files.end()) << name;
            EXPECT_TRUE(file->second == bytes) << name << ": " << file->second.size() << " bytes";
        }
        for (const auto& [name, result] : host.Finished)
            EXPECT_EQ(result, c.expected.count(name) ? ResultOk : ResultBadChecksum) << name;
        // The archive tool's test: the same verdict, nothing written.
        TRecordingHost verifier;
        EXPECT_EQ(RunExtraction(archive, verifier, true), expected);
    }
}

}  // namespace
