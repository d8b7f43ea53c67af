// The reader's walk over arbitrary bytes: it ends, it only moves forward, every entry it stops
// at leaves the stream at that entry's data, and why it stopped is a defined code.

#include <cstddef>
#include <cstdint>

#include "ArchiveReader.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;  // the walk's cost grows with the bytes, not their shape
    TSpanStream archive(data, size);
    TArchiveReader reader(archive, nullptr);
    if (!reader.Open()) {
        FuzzCheck(IsDefinedResult(reader.Damage), "a refused archive with an undefined code");
        return 0;
    }
    const int64_t maxEntries = static_cast<int64_t>(size) / BlockPrefixSize + 1;
    int64_t entries = 0;
    int64_t lastStart = -1;
    while (reader.NextEntry()) {
        FuzzCheck(++entries <= maxEntries, "more entries than the bytes can hold");
        FuzzCheck(reader.BlockStart > lastStart, "the walk stood still or went back");
        lastStart = reader.BlockStart;
        FuzzCheck(reader.DataSize() >= 0, "an entry with a negative data size");
        FuzzCheck(reader.DataStart() >= reader.BlockStart + BlockPrefixSize,
                  "an entry's data starts inside its block prefix");
        FuzzCheck(archive.GetPosition() == reader.DataStart(),
                  "the stream does not stand at the entry's data");
        FuzzCheck(reader.FileHeader.HeaderSize >= BlockPrefixSize,
                  "an accepted header shorter than a block prefix");
    }
    FuzzCheck(IsDefinedResult(reader.Damage), "the walk ended with an undefined code");
    return 0;
}
