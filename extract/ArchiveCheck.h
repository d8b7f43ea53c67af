#pragma once
// Tests an archive without writing anything: every header, every entry's checksum, and that
// the entries' unpacked sizes add up to what the caller expects. The last test is what finds
// an archive cut short at a block boundary: every block left is whole, so without it such an
// archive is simply a smaller one. The setup program tests its payload this way before its
// first page, with the total its build recorded.

#include <cstdint>

#include "ExtractResult.h"

class TAbstractStream;

// `archive` is open and stands at its first byte.
TExtractResult CheckArchive(TAbstractStream& archive, int64_t expectedUnpackedTotal);
// The running program's payload: resource "#101" of type "ARC".
TExtractResult CheckPayload(int64_t expectedUnpackedTotal);
