#pragma once
// Reading the files to pack: their bytes, their last-write time as a DOS date and time (local
// time, as DOS kept it), their DOS attributes, and the entry name an archive path gets.

#include <cstdint>
#include <ctime>
#include <string>

#include "ArchiveWriter.h"

namespace Packer {

// DOS date (high word) and time (low word) of a moment, in local time; moments before 1980,
// which DOS cannot express, become 1 January 1980.
uint32_t DosTimeOf(std::time_t moment);

// The entry name for a path given on the command line: folder separators become backslashes,
// as DOS and Windows write them, and a leading "./" or root is dropped.
std::string EntryNameFor(const std::string& path);

// Fills `entry` from the file at `path`, named by EntryNameFor; false with a reason in `error`
// when the file cannot be read or is not a regular file.
bool ReadSourceFile(const std::string& path, TPackEntry& entry, std::string& error);

}  // namespace Packer
