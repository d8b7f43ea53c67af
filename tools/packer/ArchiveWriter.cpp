/*
 * Builds a whole archive in memory from a list of entries. It first checks every name and size,
 * then writes the marker and the main header. It packs all entries before writing any file header:
 * as one solid stream, one entry at a time, or not at all when storing. It then appends each
 * entry's file header followed by either its packed bytes or its raw bytes. Each header starts
 * with a zero checksum that SealHeader fills in afterwards, so a header must be complete before it
 * is sealed and before its data is appended.
 */
#include "ArchiveWriter.h"

#include <cassert>
#include <span>

#include "Crc32.h"
#include "Rar20Definitions.h"

namespace Packer {

namespace {

// The main header has only its fixed part, with no optional fields after it.
constexpr uint16_t MainHeaderSize = MainHeaderFixedSize;
// Host-system byte written into every file header.
constexpr uint8_t HostSystemDos = 0;

// Only the low 8 bits of `value` are kept.
void Put8(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
}
// Writes values little-endian, low byte first: Put32(0x12345678) appends 78 56 34 12.
void Put16(std::vector<uint8_t>& out, uint32_t value) {
    Put8(out, value);
    Put8(out, value >> 8);
}
void Put32(std::vector<uint8_t>& out, uint32_t value) {
    Put16(out, value);
    Put16(out, value >> 16);
}

// Fills in the checksum of the header that starts at `headerStart`: the low 16 bits of the
// CRC-32 of everything after the checksum field.
void SealHeader(std::vector<uint8_t>& out, size_t headerStart) {
    // The CRC covers every byte from just past the two checksum bytes to the current end of `out`,
    // so this must run right after the header's last field and before any data is appended.
    const uint32_t crc = Crc32Of(out.data() + headerStart + 2, out.size() - headerStart - 2);
    out[headerStart] = static_cast<uint8_t>(crc);
    out[headerStart + 1] = static_cast<uint8_t>(crc >> 8);
}

// Writes one file header with the raw data's size and CRC, and `packedSize` as the number of data
// bytes that follow. The header size is the fixed part plus the name, so an 8-byte name gives
// FileHeaderFixedSize + 8.
void PutFileHeader(std::vector<uint8_t>& out,
                   const TPackEntry& entry,
                   uint16_t flags,
                   uint8_t method,
                   size_t packedSize) {
    const size_t start = out.size();
    // Checksum placeholder, overwritten by SealHeader once the header is complete.
    Put16(out, 0);
    Put8(out, BlockTypeFile);
    Put16(out, flags);
    // This fits in 16 bits because BuildArchive rejects names longer than MaxNameLength.
    Put16(out, static_cast<uint32_t>(FileHeaderFixedSize + entry.Name.size()));
    Put32(out, static_cast<uint32_t>(packedSize));
    Put32(out, static_cast<uint32_t>(entry.Data.size()));
    Put8(out, HostSystemDos);
    // The CRC is taken over the unpacked bytes, so a reader checks it against what it decodes,
    // whichever method was used.
    Put32(out, Crc32Of(entry.Data.data(), entry.Data.size()));
    Put32(out, entry.DosTime);
    Put8(out, NeededVersion);
    Put8(out, method);
    Put16(out, static_cast<uint32_t>(entry.Name.size()));
    Put32(out, entry.Attributes);
    out.insert(out.end(), entry.Name.begin(), entry.Name.end());
    SealHeader(out, start);
}

}  // namespace

// Validates, packs and lays out in that order; `archive` is only assigned once every entry has
// passed validation, so an early failure leaves it as the caller passed it.
bool BuildArchive(const std::vector<TPackEntry>& entries,
                  const TPackOptions& options,
                  std::vector<uint8_t>& archive,
                  std::string& error,
                  const TPackProgress& progress,
                  TEncodeStats* stats) {
    // The level range is checked only by this assert.
    assert(options.Level >= MinLevel && options.Level <= MaxLevel);
    // The sum of all entry sizes, used as the denominator for every progress report.
    uint64_t total = 0;
    for (const TPackEntry& entry : entries) {
        if (entry.Name.empty() || entry.Name.size() > MaxNameLength) {
            error = "entry name '" + entry.Name + "' is empty or too long";
            return false;
        }
        if (entry.Data.size() >= MaxArchiveSize) {
            error = "'" + entry.Name + "' is 2 GiB or larger";
            return false;
        }
        total += entry.Data.size();
    }
    // A stored archive cannot be solid, since there is no decoder state to carry over.
    const bool solid = options.Solid && !options.StoreOnly;

    // The marker: "rar!" (or "Rar!"), 0x1A, 0x07, 0x00.
    archive = {options.UpperCaseMarker ? uint8_t{0x52} : uint8_t{0x72},
               0x61,
               0x72,
               0x21,
               0x1A,
               0x07,
               0x00};
    // Main header: checksum, block type, flags, size, then a 16-bit and a 32-bit field written as
    // zero.
    const size_t mainStart = archive.size();
    Put16(archive, 0);
    Put8(archive, BlockTypeMain);
    Put16(archive, solid ? ArchiveSolidFlag : 0);
    Put16(archive, MainHeaderSize);
    Put16(archive, 0);
    Put32(archive, 0);
    SealHeader(archive, mainStart);

    // All entries are packed first, so that a solid archive's small entries can share tables.
    TRar20Encoder encoder(options.Level);
    // One packed buffer per entry; the buffers stay empty when storing only.
    std::vector<std::vector<uint8_t>> packed(entries.size());
    if (!options.StoreOnly) {
        if (solid) {
            // Spans view each entry's bytes without copying them for the solid encoder.
            std::vector<std::span<const uint8_t>> data;
            for (const TPackEntry& entry : entries)
                data.emplace_back(entry.Data);
            // The solid encoder's count is passed on unchanged against the overall total.
            packed = encoder.EncodeSolidEntries(data, [&](uint64_t done) {
                if (progress)
                    progress(done, total);
            });
        } else {
            // `done` counts the bytes of finished entries, and `entryDone` counts within the
            // current one. With entries of 100 and 50 bytes, 20 bytes into the second entry the
            // report is 120 of 150.
            uint64_t done = 0;
            for (size_t index = 0; index < entries.size(); ++index) {
                packed[index] = encoder.EncodeEntry(entries[index].Data, [&](uint64_t entryDone) {
                    if (progress)
                        progress(done + entryDone, total);
                });
                done += entries[index].Data.size();
            }
        }
    }
    for (size_t index = 0; index < entries.size(); ++index) {
        const TPackEntry& entry = entries[index];
        // The method byte is PackMethodStored plus the level, so for level 3 it is
        // PackMethodStored + 3.
        uint8_t method = PackMethodStored;
        uint16_t flags = FileHasData;
        if (!options.StoreOnly) {
            method = static_cast<uint8_t>(PackMethodStored + options.Level);
            // The first entry starts the decoder fresh; each later entry is flagged to continue
            // its state.
            if (solid && index > 0)
                flags |= FileContinuesSolid;
            // A solid entry must be decoded to keep the decoder in step, so it stays packed
            // even when that does not pay.
            if (!solid && packed[index].size() >= entry.Data.size())
                method = PackMethodStored;
        }
        // Refers to either the raw or the packed bytes without copying them.
        const std::vector<uint8_t>& stored =
            method == PackMethodStored ? entry.Data : packed[index];
        PutFileHeader(archive, entry, flags, method, stored.size());
        archive.insert(archive.end(), stored.begin(), stored.end());
        // Checked after each entry is appended; on failure the partial archive is cleared so the
        // caller never receives it.
        if (archive.size() > MaxArchiveSize) {
            error = "the archive would reach 2 GiB";
            archive.clear();
            return false;
        }
    }
    // A final full report, which is the only report when storing only.
    if (progress)
        progress(total, total);
    // When storing only, the encoder never ran, so these are the stats of an unused encoder.
    if (stats)
        *stats = encoder.Stats();
    return true;
}

}  // namespace Packer
