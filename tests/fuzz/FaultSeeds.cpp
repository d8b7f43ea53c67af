/*
 * Builds fault seed archives from deterministic pseudo-random text with the test archive builder,
 * one archive per fault. FaultArchives and ShortCompressed assemble entries and hand them to
 * TBuilder. DamagedCopies instead walks an existing archive's blocks through BlocksOf, using each
 * block's own head and data size fields. From that walk it derives copies that are cut short or
 * have a byte flipped at each block's start, header and data middle. No state is kept between
 * calls, so the same inputs always give the same seeds.
 */
#include "FaultSeeds.h"

#include "support/ArchiveBuilder.h"

namespace FuzzSeeds {

namespace {

using TestArchive::StoredDeclaring;
using TestArchive::StoredPadded;
using TestArchive::TBuilder;
using TestArchive::TEntry;

// Sizes below are set around this buffer of 32512 bytes: 100 bytes short of it plus 300 beyond
// crosses its end, and 64 short of it plus 64 ends exactly on it.
constexpr size_t StoredCopyBuffer = 0x7F00;  // the stored copy's buffer

// The same size and seed always give the same bytes.
Bytes Text(size_t size, uint32_t seed) {
    static const char Words[] = "moon over the quiet loom of night ";
    Bytes bytes(size);
    for (size_t i = 0; i < size; i++) {
        // A linear congruential step per byte. When (seed >> 16) % 7 is 0 the byte is an uppercase
        // letter picked by higher bits; otherwise it is the next character of Words.
        seed = seed * 1103515245 + 12345;
        // sizeof(Words) - 1 leaves out the terminating null, so the phrase repeats every 34
        // characters.
        bytes[i] = static_cast<uint8_t>(((seed >> 16) % 7 == 0) ? 'A' + (seed >> 20) % 26
                                                                : Words[i % (sizeof(Words) - 1)]);
    }
    return bytes;
}

// Takes the entry by value and returns the changed copy, so a StoredPadded result can be adjusted
// inline.
TEntry WithFlags(TEntry entry, uint16_t flags, uint32_t attributes) {
    entry.Flags = flags;
    entry.Attributes = attributes;
    return entry;
}

Bytes ArchiveOf(const std::vector<TEntry>& entries) {
    TBuilder builder;
    builder.Start();
    for (const TEntry& entry : entries)
        builder.File(entry);
    return builder.Result();
}

// The top byte is widened to uint32_t before the shift by 24, so it is not shifted into the sign
// bit of a plain int.
uint32_t Read32(const Bytes& bytes, size_t at) {
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) |
           (static_cast<uint32_t>(bytes[at + 3]) << 24);
}

struct TBlock {
    size_t Start, DataStart, End;
};

// The blocks after the marker, found by their own size fields.
std::vector<TBlock> BlocksOf(const Bytes& archive) {
    std::vector<TBlock> blocks;
    // Blocks start after the 7 marker bytes. Each head is at least 7 bytes, with the flags at +3
    // and the head size at +5, both little-endian.
    size_t pos = 7;
    while (pos + 7 <= archive.size()) {
        const uint32_t flags = archive[pos + 3] | (archive[pos + 4] << 8);
        const size_t headSize = archive[pos + 5] | (archive[pos + 6] << 8);
        size_t dataSize = 0;
        // A block of type 0x74, or one with flag 0x8000 set, has a 32-bit data size right after
        // the 7-byte base head. When those 4 bytes are missing, the data size counts as 0.
        if ((archive[pos + 2] == 0x74 || (flags & 0x8000)) && pos + 11 <= archive.size())
            dataSize = Read32(archive, pos + 7);
        // A head size under 7 would not move pos forward, and sizes running past the end mean
        // damage. In either case the walk stops and returns only the blocks found before that
        // point.
        if (headSize < 7 || pos + headSize + dataSize > archive.size())
            break;
        blocks.push_back({pos, pos + headSize, pos + headSize + dataSize});
        pos += headSize + dataSize;
    }
    return blocks;
}

}  // namespace

std::vector<TNamedArchive> FaultArchives() {
    const Bytes text = Text(5000, 1);
    std::vector<TNamedArchive> archives;
    auto add = [&](const std::string& name, const std::vector<TEntry>& entries) {
        archives.push_back({"fault-" + name, ArchiveOf(entries)});
    };

    // Stored entries with packed bytes beyond their size: valid, the file is the first part.
    add("stored-padded-7", {StoredPadded("a.txt", text, 7)});
    add("stored-padded-past-buffer", {StoredPadded("a.txt", Text(StoredCopyBuffer - 100, 2), 300)});
    add("stored-padded-to-buffer", {StoredPadded("a.txt", Text(StoredCopyBuffer - 64, 3), 64)});
    add("stored-empty-with-junk", {StoredPadded("empty.txt", {}, 20)});
    std::vector<TEntry> fourteen;
    // Fourteen files of 200, 237, up to 681 bytes, each with its own seed. Only f6 and f7 carry
    // 300 extra packed bytes, so the padding sits between ordinary entries.
    for (int32_t i = 0; i < 14; i++)
        fourteen.push_back(StoredPadded("f" + std::to_string(i) + ".txt",
                                        Text(200 + 37 * i, 10 + i), i == 6 || i == 7 ? 300 : 0));
    add("stored-padded-in-fourteen", fourteen);

    // Entries that give fewer bytes than they declare, with the checksum of what they give.
    add("stored-short", {StoredDeclaring("s.txt", text, 6000)});
    add("stored-declares-1mb", {StoredDeclaring("s.txt", text, 1 << 20)});
    // The declared sizes reach the largest 32-bit value and, for the 2gb entry, the first value
    // with the top bit set.
    add("stored-declares-4gb", {StoredDeclaring("s.txt", {}, 0xFFFFFFFF)});
    add("stored-declares-2gb", {StoredDeclaring("s.txt", text, 0x80000000)});

    // Entries with data that an extraction does not write.
    add("continued-from-volume", {WithFlags(StoredPadded("v.txt", text, 0), 0x8001, 0x20)});
    add("continued-into-volume", {WithFlags(StoredPadded("v.txt", text, 0), 0x8002, 0x20)});
    add("folder-with-data", {WithFlags(StoredPadded("dir", text, 0), 0x80E0, 0x10)});
    add("label-with-data", {WithFlags(StoredPadded("label", text, 0), 0x8000, 0x08)});

    // Names the file system cannot hold, or that point outside the folder.
    add("name-with-nul", {StoredPadded(std::string("x\0evil", 6), text, 0)});
    add("name-with-colon", {StoredPadded("a:b.txt", text, 0)});
    add("name-too-long", {StoredPadded(std::string(5000, 'n'), text, 0)});
    add("name-parent", {StoredPadded("..\\outside.txt", text, 0)});
    add("name-absolute", {StoredPadded("C:\\outside.txt", text, 0)});
    add("name-temporary-like", {StoredPadded("~lt0.tmp", text, 0), StoredPadded("a.txt", text, 0)});
    add("name-twice",
        {StoredPadded("same.txt", text, 0), StoredPadded("same.txt", Text(100, 4), 0)});
    return archives;
}

std::vector<TNamedArchive> ShortCompressed(const Bytes& packed,
                                           uint8_t method,
                                           uint32_t crc,
                                           uint32_t unpackedSize) {
    TEntry entry;
    entry.Name = "c.txt";
    entry.Packed = packed;
    entry.PackMethod = method;
    entry.DataCrc = crc;
    std::vector<TNamedArchive> archives;
    // One archive per declared size, named by its decimal value, for example
    // fault-compressed-declares-1048576. The packed bytes and checksum stay those of the real
    // unpackedSize.
    for (const uint32_t declared :
         {unpackedSize + 1, uint32_t{1} << 20, 0x80000000u, 0xFFFFFFFFu}) {
        entry.UnpackedSize = declared;
        archives.push_back(
            {"fault-compressed-declares-" + std::to_string(declared), ArchiveOf({entry})});
    }
    entry.UnpackedSize = unpackedSize;
    // This copy keeps the true size and checksum but only the first half of the packed bytes,
    // rounded down.
    entry.Packed.resize(packed.size() / 2);
    archives.push_back({"fault-compressed-cut", ArchiveOf({entry})});
    return archives;
}

std::vector<TNamedArchive> DamagedCopies(const std::string& name, const Bytes& archive) {
    std::vector<TNamedArchive> copies;
    const std::vector<TBlock> blocks = BlocksOf(archive);
    for (size_t i = 0; i < blocks.size(); i++) {
        const TBlock& block = blocks[i];
        const std::string at = name + "-block" + std::to_string(i);
        // Cutting at block.Start keeps everything before the block; for block 0 that is only the 7
        // marker bytes.
        copies.push_back(
            {at + "-cut-before", Bytes(archive.begin(), archive.begin() + block.Start)});
        copies.push_back(
            {at + "-cut-in-header", Bytes(archive.begin(), archive.begin() + block.Start + 5)});
        Bytes header = archive;
        // The flipped byte is the first one after the 7-byte base head when the head is longer,
        // otherwise the byte at +2; the xor with 0x10 changes one bit.
        header[block.Start + 7 < block.DataStart ? block.Start + 7 : block.Start + 2] ^= 0x10;
        copies.push_back({at + "-header-flip", header});
        // Only blocks with data get data copies. With DataStart 40 and End 100, the cut and the
        // flip both fall at byte 70.
        if (block.End > block.DataStart) {
            const size_t middle = block.DataStart + (block.End - block.DataStart) / 2;
            copies.push_back(
                {at + "-cut-in-data", Bytes(archive.begin(), archive.begin() + middle)});
            Bytes data = archive;
            data[middle] ^= 0x04;
            copies.push_back({at + "-data-flip", data});
        }
    }
    return copies;
}

}  // namespace FuzzSeeds
