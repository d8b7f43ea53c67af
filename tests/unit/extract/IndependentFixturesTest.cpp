// Cross-check against archives made by a second, independent encoder: every entry listed in
// MANIFEST.tsv must decode to the bytes under expected/ with the listed CRC-32.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/ArchiveBuilder.h"
#include "support/DecoderHarness.h"
#include "support/TestFiles.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Subfolder of the fixture root that holds MANIFEST.tsv, the archives and expected/<archive
// stem>/<entry> files.
const char FixtureFolder[] = "independent-rar20/";

struct TManifestRow {
    std::string Archive;
    std::string Entry;
    int32_t Size;
    uint32_t Crc;
};

// Skips the first line as column names and splits each later line on tabs. Rows with an empty
// archive field, such as a blank line, are dropped. A malformed number makes stoi or stoul throw,
// which fails the test.
std::vector<TManifestRow> ReadManifest() {
    std::vector<TManifestRow> rows;
    std::ifstream in(FixturePath(std::string(FixtureFolder) + "MANIFEST.tsv"));
    std::string line;
    std::getline(in, line);  // column names
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        TManifestRow row;
        std::string size, crc;
        std::getline(fields, row.Archive, '\t');
        std::getline(fields, row.Entry, '\t');
        std::getline(fields, size, '\t');
        std::getline(fields, crc, '\t');
        if (row.Archive.empty())
            continue;
        row.Size = std::stoi(size);
        // The CRC column is hexadecimal, so "1A2B3C4D" becomes 0x1A2B3C4D.
        row.Crc = static_cast<uint32_t>(std::stoul(crc, nullptr, 16));
        rows.push_back(row);
    }
    return rows;
}

// An entry as this test reads it from the archive, independently of the archive reader.
struct TTestEntry {
    std::string Name;
    uint16_t Flags;
    int32_t UnpackedSize;
    uint32_t DataCrc;
    uint8_t Method;
    Bytes Packed;
};

// Little-endian: bytes 0x34, 0x12 give 0x1234. There is no bounds check, so callers keep at + 1
// inside the buffer.
uint32_t Le16(const Bytes& b, size_t at) {
    return b[at] | (b[at + 1] << 8);
}
uint32_t Le32(const Bytes& b, size_t at) {
    return Le16(b, at) | (Le16(b, at + 2) << 16);
}

// Marker (7 bytes), main header (its HeaderSize), then file headers of 32 bytes plus the name,
// each followed by its packed data; little-endian throughout.
std::vector<TTestEntry> ReadEntries(const Bytes& archive) {
    std::vector<TTestEntry> entries;
    // Skips the 7-byte marker; reading the main header's size at offset 5 needs 7 more bytes.
    size_t at = 7;
    if (archive.size() < at + 7)
        return entries;
    at += Le16(archive, at + 5);
    // Walks the file headers, whose type byte at offset 2 is 0x74; the first header of any other
    // type ends the list.
    while (at + 32 <= archive.size() && archive[at + 2] == 0x74) {
        size_t headerSize = Le16(archive, at + 5);
        size_t packedSize = Le32(archive, at + 7);
        size_t nameLength = Le16(archive, at + 26);
        TTestEntry entry;
        // The name directly follows the 32 fixed bytes, and its length is stored at offset 26.
        entry.Name.assign(archive.begin() + at + 32, archive.begin() + at + 32 + nameLength);
        entry.Flags = static_cast<uint16_t>(Le16(archive, at + 3));
        entry.UnpackedSize = static_cast<int32_t>(Le32(archive, at + 11));
        entry.DataCrc = Le32(archive, at + 16);
        entry.Method = archive[at + 25];
        // Data starts after the full header size, which can exceed 32 plus the name.
        size_t dataStart = at + headerSize;
        // A truncated data block ends the list rather than reading past the buffer.
        if (dataStart + packedSize > archive.size())
            break;
        entry.Packed.assign(archive.begin() + dataStart, archive.begin() + dataStart + packedSize);
        entries.push_back(entry);
        at = dataStart + packedSize;
    }
    return entries;
}

TEST(IndependentFixturesTest, EveryEntryDecodesToItsExpectedBytes) {
    std::vector<TManifestRow> manifest = ReadManifest();
    ASSERT_EQ(manifest.size(), 10u);

    TDecoderHarness decoder;
    std::string archiveName;
    std::vector<TTestEntry> entries;
    // One harness serves every row because solid entries rely on state left by the run before.
    size_t next = 0;  // entries of one archive are decoded in order: solid ones need that
    for (const TManifestRow& row : manifest) {
        SCOPED_TRACE(row.Archive + " / " + row.Entry);
        // Manifest rows must be grouped by archive in entry order; a new archive name reloads its
        // entries and restarts at the first.
        if (row.Archive != archiveName) {
            archiveName = row.Archive;
            entries =
                ReadEntries(TestArchive::ReadFileBytes(FixturePath(FixtureFolder + row.Archive)));
            next = 0;
        }
        ASSERT_LT(next, entries.size());
        const TTestEntry& entry = entries[next++];
        ASSERT_EQ(entry.Name, row.Entry);
        ASSERT_EQ(entry.UnpackedSize, row.Size);
        ASSERT_EQ(entry.DataCrc, row.Crc);
        ASSERT_EQ(entry.Method, 0x33);

        // "a.rar" gives "a"; with no dot, rfind returns npos and the whole name is kept.
        std::string archiveStem = row.Archive.substr(0, row.Archive.rfind('.'));
        Bytes expected = TestArchive::ReadFileBytes(
            FixturePath(std::string(FixtureFolder) + "expected/" + archiveStem + "/" + row.Entry));
        ASSERT_EQ(static_cast<int32_t>(expected.size()), row.Size);

        // Flag bit 0x10 is passed as the solid flag, the same third argument the other tests set
        // for solid entries.
        TDecodeResult result =
            decoder.Run(entry.Packed, entry.UnpackedSize, (entry.Flags & 0x10) != 0);
        ASSERT_EQ(result.Bytes.size(), expected.size());
        // The bytes are compared one by one so a failure reports the first differing index.
        for (size_t i = 0; i < expected.size(); i++)
            ASSERT_EQ(result.Bytes[i], expected[i]) << "first difference at byte " << i;
        EXPECT_EQ(result.Crc, row.Crc);
    }
}

}  // namespace
