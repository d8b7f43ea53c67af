#pragma once
// Seeds that start the fuzzers at the faults the extraction must report rather than pass:
// archives written block by block with padded, short, skipped and badly named entries, and
// damaged copies (cut short, a header byte or a data byte flipped) of packer archives.

#include <cstdint>
#include <string>
#include <vector>

namespace FuzzSeeds {

using Bytes = std::vector<uint8_t>;

struct TNamedArchive {
    std::string Name;
    Bytes Archive;
};

// Archives whose entries carry the faults one by one.
std::vector<TNamedArchive> FaultArchives();

// A compressed entry (its packed bytes, method, checksum and size, as the packer made it)
// declaring more than it gives, or cut short in the middle of its data.
std::vector<TNamedArchive> ShortCompressed(const Bytes& packed,
                                           uint8_t method,
                                           uint32_t crc,
                                           uint32_t unpackedSize);

// Copies of `archive` as a broken download or a bad disk gives them: cut at every block
// boundary and inside every entry's data, one header byte flipped in every block, one data
// byte flipped in every entry.
std::vector<TNamedArchive> DamagedCopies(const std::string& name, const Bytes& archive);

}  // namespace FuzzSeeds
