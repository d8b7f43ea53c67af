#include "Checksum.h"

#include <array>

// LT_COMPACT_CRC (the release's setup.exe, CMakeLists.txt): one 1 KB table, a byte at a time.
// Its payload is a few hundred KB, checked in milliseconds either way; the faster paths below
// cost 8 KB of tables and the processor-feature probe: some 14 KB of the program.
#if !defined(LT_COMPACT_CRC)
#define LT_CRC_SLICES 1
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define LT_CRC_CLMUL 1
#endif
#endif

#include "Rar20Definitions.h"

namespace {

#ifdef LT_CRC_SLICES
// Slicing by 8: CrcSlices[k][b] is the CRC-32 register after byte b followed by k zero bytes,
// so eight bytes advance the register with eight independent lookups instead of a chain of
// eight dependent ones. Slice 0 is the format's own table; the values are the same.
constexpr int32_t SliceCount = 8;
using TCrcSlices = std::array<std::array<uint32_t, 256>, SliceCount>;

constexpr TCrcSlices MakeCrcSlices() {
    TCrcSlices slices{};
    slices[0] = CrcTable;
    for (int32_t k = 1; k < SliceCount; k++) {
        for (uint32_t b = 0; b < 256; b++) {
            const uint32_t previous = slices[k - 1][b];
            slices[k][b] = CrcTable[previous & 0xFF] ^ (previous >> 8);
        }
    }
    return slices;
}

constexpr TCrcSlices CrcSlices = MakeCrcSlices();

uint32_t LoadLittleEndian32(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}
#endif

#ifdef LT_CRC_CLMUL
// Folding with carry-less multiplication: four 128-bit lanes advance 64 bytes per step, then
// fold into one lane and reduce to 32 bits (Barrett). The constants are powers of x modulo the
// CRC-32 polynomial, bit-reflected like the CRC itself. `count` is at least 64 and a multiple
// of 16; the register is the one UpdateCrc32 keeps.
[[gnu::target("pclmul,sse4.1")]] inline __m128i LoadLane(const uint8_t* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// lane * x^N (the two halves of `constants`), plus the data N bits further on.
[[gnu::target("pclmul,sse4.1")]] inline __m128i FoldLane(__m128i lane,
                                                          __m128i constants,
                                                          __m128i data) {
    const __m128i low = _mm_clmulepi64_si128(lane, constants, 0x00);
    const __m128i high = _mm_clmulepi64_si128(lane, constants, 0x11);
    return _mm_xor_si128(_mm_xor_si128(high, low), data);
}

[[gnu::target("pclmul,sse4.1")]] uint32_t FoldCrc32(uint32_t crc,
                                                    const uint8_t* next,
                                                    size_t count) {
    alignas(16) static constexpr uint64_t Fold512[2] = {0x0154442bd4, 0x01c6e41596};
    alignas(16) static constexpr uint64_t Fold128[2] = {0x01751997d0, 0x00ccaa009e};
    alignas(16) static constexpr uint64_t Fold64[2] = {0x0163cd6124, 0};
    alignas(16) static constexpr uint64_t Barrett[2] = {0x01db710641, 0x01f7011641};
    __m128i x1 = _mm_xor_si128(LoadLane(next), _mm_cvtsi32_si128(static_cast<int>(crc)));
    __m128i x2 = LoadLane(next + 16);
    __m128i x3 = LoadLane(next + 32);
    __m128i x4 = LoadLane(next + 48);
    next += 64;
    count -= 64;
    __m128i k = _mm_load_si128(reinterpret_cast<const __m128i*>(Fold512));
    for (; count >= 64; next += 64, count -= 64) {
        x1 = FoldLane(x1, k, LoadLane(next));
        x2 = FoldLane(x2, k, LoadLane(next + 16));
        x3 = FoldLane(x3, k, LoadLane(next + 32));
        x4 = FoldLane(x4, k, LoadLane(next + 48));
    }
    k = _mm_load_si128(reinterpret_cast<const __m128i*>(Fold128));
    x1 = FoldLane(x1, k, x2);
    x1 = FoldLane(x1, k, x3);
    x1 = FoldLane(x1, k, x4);
    for (; count >= 16; next += 16, count -= 16)
        x1 = FoldLane(x1, k, LoadLane(next));

    // 128 bits to 64, then Barrett reduction to 32.
    const __m128i mask32 = _mm_setr_epi32(~0, 0, ~0, 0);
    __m128i x = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(x1, k, 0x10));
    k = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(Fold64));
    x = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x, mask32), k, 0x00),
                      _mm_srli_si128(x, 4));
    k = _mm_load_si128(reinterpret_cast<const __m128i*>(Barrett));
    __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x, mask32), k, 0x10);
    t = _mm_clmulepi64_si128(_mm_and_si128(t, mask32), k, 0x00);
    return static_cast<uint32_t>(_mm_extract_epi32(_mm_xor_si128(x, t), 1));
}

bool CanFoldCrc32() {
    __builtin_cpu_init();  // this may run before the runtime's own start-up has asked
    return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
}

// What the processor offers does not change while the program runs: asked once, at start-up.
// (A function's static would need a guard, whose lock and error paths bring the runtime's
// thread and exception support into setup.exe.)
const bool CanFold = CanFoldCrc32();
#endif

}  // namespace

uint32_t UpdateCrc32(uint32_t crc, const void* data, int32_t count) {
    const uint8_t* next = static_cast<const uint8_t*>(data);
    const uint8_t* const end = next + (count > 0 ? count : 0);
#ifdef LT_CRC_CLMUL
    if (CanFold && end - next >= 64) {
        const size_t folded = static_cast<size_t>(end - next) & ~static_cast<size_t>(15);
        crc = FoldCrc32(crc, next, folded);
        next += folded;
    }
#endif
#ifdef LT_CRC_SLICES
    for (; end - next >= SliceCount; next += SliceCount) {
        const uint32_t low = crc ^ LoadLittleEndian32(next);
        const uint32_t high = LoadLittleEndian32(next + 4);
        crc = CrcSlices[7][low & 0xFF] ^ CrcSlices[6][(low >> 8) & 0xFF] ^
              CrcSlices[5][(low >> 16) & 0xFF] ^ CrcSlices[4][low >> 24] ^
              CrcSlices[3][high & 0xFF] ^ CrcSlices[2][(high >> 8) & 0xFF] ^
              CrcSlices[1][(high >> 16) & 0xFF] ^ CrcSlices[0][high >> 24];
    }
#endif
    for (; next < end; next++)
        crc = CrcTable[(crc ^ *next) & 0xFF] ^ (crc >> 8);
    return crc;
}

uint16_t UpdateRotatingSum(uint16_t sum, const void* data, int32_t count) {
    const uint8_t* next = static_cast<const uint8_t*>(data);
    for (int32_t i = 0; i < count; i++) {
        sum = static_cast<uint16_t>(sum + next[i]);
        sum = static_cast<uint16_t>((sum << 1) | (sum >> 15));
    }
    return sum;
}

uint32_t UpdateChecksum(uint32_t value, const void* data, int32_t count, int32_t format) {
    if (format == FormatOld)
        return UpdateRotatingSum(static_cast<uint16_t>(value), data, count);
    return UpdateCrc32(value, data, count);
}
