/*
 * Makes seeded test content from one xorshift32 generator, so that the same seed gives the same
 * bytes on every platform and a test can rebuild its expected data by calling again. Text,
 * fixed-format records and interleaved multichannel samples give the packer data of different
 * shapes. Entry wraps data as a pack entry with a fixed timestamp, and ExtractThroughRun unpacks
 * an archive into a temporary folder and reads the named files back.
 */
#include "PackerTestData.h"

#include <cmath>

#include "ArchiveReader.h"
#include "support/ExtractionRun.h"
#include "support/TestFiles.h"

namespace PackerTest {

namespace {

class TRandom {  // xorshift32: the same numbers on every platform
public:
    // A zero state would stay zero under xorshift forever, so seed 0 becomes 1.
    explicit TRandom(uint32_t seed) : FState(seed ? seed : 1) {}
    uint32_t Next() {
        FState ^= FState << 13;
        FState ^= FState >> 17;
        FState ^= FState << 5;
        return FState;
    }
    // limit must be nonzero.
    uint32_t Below(uint32_t limit) { return Next() % limit; }

private:
    uint32_t FState;
};

const char* const Words[] = {"the",   "moon",   "tapestry", "screen", "saver", "light", "of",
                             "and",   "woven",  "silver",   "thread", "night", "sky",   "a",
                             "stars", "slowly", "turning",  "over",   "quiet", "water"};

}  // namespace

Bytes RandomBytes(size_t size, uint32_t seed) {
    TRandom random(seed);
    Bytes bytes(size);
    for (uint8_t& b : bytes)
        b = static_cast<uint8_t>(random.Next() >> 24);
    return bytes;
}

Bytes TextLike(size_t size, uint32_t seed) {
    TRandom random(seed);
    std::string text;
    // Words are added until at least size bytes exist and then cut to exactly size, so the last
    // word may be partial; 1 draw in 16 ends a sentence and 1 in 16 adds a comma.
    while (text.size() < size) {
        text += Words[random.Below(std::size(Words))];
        const uint32_t after = random.Below(16);
        text += after == 0 ? ".\n" : after == 1 ? ", " : " ";
    }
    return Bytes(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(size));
}

Bytes Records(size_t size, uint32_t seed) {
    TRandom random(seed);
    Bytes bytes;
    int32_t counter = 0;
    while (bytes.size() < size) {
        char record[64];
        // The counter repeats every 1000 records, the mask keeps two of the random bytes, and the
        // letter is A to C; the final resize trims the last record.
        const int length =
            std::snprintf(record, sizeof record, "%06d|ITEM|%08X|%c|", counter++ % 1000,
                          random.Next() & 0xFF00FF, 'A' + static_cast<char>(random.Below(3)));
        bytes.insert(bytes.end(), record, record + length);
    }
    bytes.resize(size);
    return bytes;
}

Bytes Samples(size_t size, int32_t channels, uint32_t seed) {
    TRandom random(seed);
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i) {
        // Byte i belongs to channel i % channels at time i / channels; channels must be positive.
        const int32_t channel = static_cast<int32_t>(i % static_cast<size_t>(channels));
        const double t = static_cast<double>(i / static_cast<size_t>(channels));
        // Each channel its own level and pitch, so interleaving matters to the predictor.
        const double wave = (20 + 25 * channel) * std::sin(t * (0.02 + 0.013 * channel)) +
                            15 * std::sin(t * 0.0031 * (channel + 1));
        const int32_t noise = static_cast<int32_t>(random.Below(5)) - 2;
        // A base of 40 + 50 per channel plus the wave plus noise in -2..2, wrapped to a byte by
        // the cast.
        bytes[i] = static_cast<uint8_t>(40 + 50 * channel + static_cast<int32_t>(wave) + noise);
    }
    return bytes;
}

Packer::TPackEntry Entry(const std::string& name, const Bytes& data) {
    Packer::TPackEntry entry;
    entry.Name = name;
    entry.Data = data;
    // Every entry gets the same timestamp, so packing the same data twice gives the same archive.
    entry.DosTime = 0x2B5A6C21;
    return entry;
}

TExtracted ExtractThroughRun(const Bytes& archive, const std::vector<std::string>& names) {
    TTempFolder folder;
    TExtracted extracted;
    TRecordingHost host;
    // Each entry is written under its name in the temporary folder, and the files are read back
    // before the folder goes out of scope.
    host.TargetFor = [&](const std::string& name, std::string& target) {
        target = folder.File(name);
    };
    extracted.Result = RunExtraction(archive, host);
    extracted.Errors = host.Errors;
    for (const std::string& name : names) {
        extracted.Present.push_back(FileExists(folder.File(name)));
        extracted.Files.push_back(ReadWholeFile(folder.File(name)));
    }
    return extracted;
}

}  // namespace PackerTest
