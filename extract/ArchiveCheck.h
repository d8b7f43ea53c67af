#pragma once
// What an archive's headers say, and a test of a whole archive without writing anything.
//
// ReadArchiveHeaders walks every header without decoding any data: the entries' names and
// unpacked sizes, their sum, and whether the headers are whole. CheckArchive tests every header,
// every entry's checksum, and that the entries' unpacked sizes add up to what the caller expects.
// The last test is what finds an archive cut short at a block boundary: every block left is
// whole, so without it such an archive is simply a smaller one. The setup program tests its
// payload this way before its first page, with the total its build recorded.

#include <cstdint>
#include <string>
#include <vector>

#include "ExtractResult.h"

class TAbstractStream;

struct TEntrySize {
    std::string Name;
    int64_t UnpackedSize = 0;
    uint32_t DataCrc = 0;  // the CRC-32 of its unpacked bytes, as the header stores it
};

struct TArchiveHeaders {
    bool Opened = false;               // the marker and the main header were read
    TExtractResult Damage = ResultOk;  // what the walk met, or ResultOk
    int32_t Complaints = 0;            // the reader's messages: a main header's "Broken header",
                                       // which the walk passes; an unexpected end, also in Damage
    std::vector<TEntrySize> Entries;   // in archive order
    int64_t UnpackedTotal = 0;
};

// `archive` is open and stands at its first byte; it is rewound to its first byte afterwards.
TArchiveHeaders ReadArchiveHeaders(TAbstractStream& archive);

// `archive` is open (ResultCannotOpenArchive otherwise) and stands at its first byte.
TExtractResult CheckArchive(TAbstractStream& archive, int64_t expectedUnpackedTotal);
