#pragma once
// The loop that turns the payload archive (resource "#101" of type "ARC") into files: it walks
// the file headers, asks the host where each entry goes (OnGetTargetPath), produces the entry's
// bytes through the stored copy or the decoder, verifies its CRC-32, stamps it with the fixed
// install time and records failures in ExtractResult, the last one winning.
//
// Preconditions (the host's): BuildCrcTable has run; ArchiveStream and OutputStream exist and
// are closed; the callback slots the host wants are filled. Afterwards the host clears the
// slots, frees both streams and calls FreeDecoderBuffers.
//
// Failure codes left in ExtractResult:
//   1  an entry needs a version this program does not unpack; it is passed over
//   2  the archive resource cannot be opened; the run ends
//   3  an entry's data does not match its CRC; nothing is left of it
//   8  the 1 MB work buffer cannot be allocated; the run ends
//   9  the resource holds no archive; the run ends
//  10  a file header's checksum is wrong; the walk ends
//  11  an entry has no target, or its file cannot be created or put in place

#include <string>

void ExtractArchive();
// When set, ExtractArchive verifies every entry without writing anything: entries are decoded
// with their checksums kept and compared, and no target is created. For the archive tool's test.
extern bool VerifyOnly;
// The host's target for an entry, or the file-name part of the entry beside the executable
// when no host callback is set. Empty: the entry is not written.
void GetTargetPath(const std::string& entryName, std::string& target);
