#pragma once
// Outcome codes of an extraction run and of each entry. The numbers are what the setup program
// reports to its progress page, so they never change; new codes take new numbers.

#include <cstdint>

enum TExtractResult : int32_t {
    ResultOk = 0,
    ResultUnsupportedVersion = 1,  // an entry or the archive needs a format this code does not read
    ResultCannotOpenArchive = 2,   // the archive resource cannot be opened; the run ends
    ResultBadChecksum = 3,         // an entry's data does not match its CRC or its sizes
    ResultNoMemory = 8,            // the 1 MB window cannot be allocated; the run ends
    ResultNotAnArchive = 9,        // no archive marker and main header; the run ends
    ResultBrokenFileHeader = 10,   // a file header's checksum is wrong; the walk ends
    ResultCannotWrite = 11,        // no target, or the file cannot be created or put in place
    ResultWriteFailed = 12,        // writing an entry's bytes failed (a full disk); nothing kept
    ResultUnexpectedEnd = 13,      // the archive ends inside a header or an entry's data
    ResultBadBlockHeader = 14,     // a header the reader cannot accept; the walk ends there
    ResultBadName = 15,            // an entry's name holds a character no file name may (a NUL):
                                   // the entry is passed over, nothing is written for it
    ResultStopped = 16,            // the host asked the run to stop; the entry being written was
                                   // dropped (its temporary file removed) and the walk ended
};

// A short English meaning of a code, for messages.
const char* MeaningOfResult(TExtractResult result);
// Whether `code` is one of the codes above (a code made up or left unset is not).
bool IsDefinedResult(int32_t code);
