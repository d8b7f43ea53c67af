// Makes the product's media from nothing but arithmetic, so that every build makes the same
// bytes and no recorded or downloaded media is needed:
//   lt_make_assets chime OUT.wav      a bell-like chime, 16-bit stereo PCM at 22050 Hz
//   lt_make_assets tapestry OUT.bmp   the woven band's texture, an uncompressed 24-bit picture
// The two are the payload's sampled sound and picture: the packer sends both through its
// multimedia mode (2 and 3 interleaved channels), so every install decodes that mode.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PutText(std::vector<uint8_t>& out, const char* text) {
    out.insert(out.end(), text, text + std::strlen(text));
}

constexpr double Pi = 3.14159265358979323846;

// A struck bell: a few inharmonic partials, each dying away at its own rate, the right channel
// a little later and brighter than the left so that the chime has some width.
std::vector<uint8_t> MakeChime() {
    constexpr uint32_t Rate = 22050;
    constexpr uint32_t Channels = 2;
    constexpr uint32_t Frames = Rate * 7 / 4;  // 1.75 s
    constexpr uint32_t DataBytes = Frames * Channels * 2;
    struct TPartial {
        double Frequency, Level, Decay;  // Hz, share of full scale, per second
    };
    const TPartial Partials[] = {{523.25, 0.36, 1.6},
                                 {1046.5, 0.18, 2.4},
                                 {1396.9, 0.12, 3.5},
                                 {1975.5, 0.08, 4.8},
                                 {2637.0, 0.05, 6.5}};
    std::vector<uint8_t> wav;
    PutText(wav, "RIFF");
    PutLe(wav, 36 + DataBytes, 4);
    PutText(wav, "WAVEfmt ");
    PutLe(wav, 16, 4);
    PutLe(wav, 1, 2);  // PCM
    PutLe(wav, Channels, 2);
    PutLe(wav, Rate, 4);
    PutLe(wav, Rate * Channels * 2, 4);
    PutLe(wav, Channels * 2, 2);
    PutLe(wav, 16, 2);
    PutText(wav, "data");
    PutLe(wav, DataBytes, 4);
    for (uint32_t frame = 0; frame < Frames; ++frame) {
        for (uint32_t channel = 0; channel < Channels; ++channel) {
            const double t = static_cast<double>(frame) / Rate - 0.004 * channel;
            double value = 0;
            if (t > 0) {
                const double attack = t < 0.005 ? t / 0.005 : 1.0;
                int index = 0;
                for (const TPartial& partial : Partials) {
                    const double level = partial.Level * (channel == 1 && index > 1 ? 1.2 : 1.0);
                    value += level * std::exp(-partial.Decay * t) *
                             std::sin(2 * Pi * partial.Frequency * t + index);
                    ++index;
                }
                value *= attack;
            }
            const long sample = std::lround(value * 32767);
            PutLe(wav, static_cast<uint16_t>(static_cast<int16_t>(sample)), 2);
        }
    }
    return wav;
}

// The band's texture: a twill of deep blue warp and silver weft, each thread shaded round, the
// weft's colour drifting slowly from silver through gold and back along the band, and small
// crescents woven in. Soft shading and the slow drift make it a picture rather than a pattern:
// neighbouring pixels differ little and no stretch repeats exactly. It tiles from left to
// right (every drift completes whole cycles across the width).
std::vector<uint8_t> MakeTapestry() {
    constexpr int32_t Width = 512;
    constexpr int32_t Height = 64;
    constexpr int32_t Thread = 4;             // pixels per thread
    constexpr uint32_t RowBytes = Width * 3;  // a multiple of 4, so rows need no padding
    constexpr uint32_t PixelBytes = RowBytes * Height;
    std::vector<uint8_t> bmp;
    PutText(bmp, "BM");
    PutLe(bmp, 14 + 40 + PixelBytes, 4);
    PutLe(bmp, 0, 4);
    PutLe(bmp, 14 + 40, 4);
    PutLe(bmp, 40, 4);  // BITMAPINFOHEADER
    PutLe(bmp, Width, 4);
    PutLe(bmp, Height, 4);  // bottom row first
    PutLe(bmp, 1, 2);
    PutLe(bmp, 24, 2);
    PutLe(bmp, 0, 4);  // BI_RGB: uncompressed
    PutLe(bmp, PixelBytes, 4);
    PutLe(bmp, 2835, 4);  // 72 dots per inch
    PutLe(bmp, 2835, 4);
    PutLe(bmp, 0, 4);
    PutLe(bmp, 0, 4);
    uint32_t grain = 20261001;
    for (int32_t row = Height - 1; row >= 0; --row) {
        for (int32_t x = 0; x < Width; ++x) {
            const double along = 2 * Pi * x / Width;
            // Twill: the weft passes over two warp threads and under two, shifted each row.
            const bool weftOnTop = ((x / Thread + row / Thread) % 4) < 2;
            // Round threads: brightest along their middle, darker towards their edges.
            const double across =
                weftOnTop ? (row % Thread + 0.5) / Thread : (x % Thread + 0.5) / Thread;
            const double round = 0.55 + 0.45 * std::sin(Pi * across);
            const double gold = 0.5 + 0.5 * std::sin(along * 2 + row * 0.05);
            double r, g, b;
            if (weftOnTop) {
                r = 150 + 70 * gold;
                g = 160 + 30 * gold;
                b = 200 - 100 * gold;
            } else {
                const double deep = 0.5 + 0.5 * std::sin(along * 3 + 1.0);
                r = 24 + 20 * deep;
                g = 34 + 16 * deep;
                b = 90 + 40 * deep;
            }
            // A gentle light across the band, as if it were lit from above.
            const double light = 0.8 + 0.2 * std::cos(Pi * (row - 20) / Height);
            // Crescents every 128 pixels, centred on the band, with soft edges.
            const double cx = std::fmod(x, 128.0) - 63.5;
            const double cy = row - 31.5;
            const double outer = 16 - std::sqrt(cx * cx + cy * cy);
            const double inner = std::sqrt((cx - 7) * (cx - 7) + (cy + 3) * (cy + 3)) - 13;
            const double moon = std::clamp(std::min(outer, inner), 0.0, 1.0);
            // The grain of the yarn: a little noise that no two pixels share.
            grain = grain * 1103515245u + 12345u;
            const double fibre = 1.0 + (static_cast<int32_t>((grain >> 16) % 17) - 8) / 160.0;
            const double shade = round * light * fibre;
            r = r * shade * (1 - moon) + 242 * moon;
            g = g * shade * (1 - moon) + 234 * moon;
            b = b * shade * (1 - moon) + 204 * moon;
            bmp.push_back(static_cast<uint8_t>(std::lround(std::clamp(b, 0.0, 255.0))));
            bmp.push_back(static_cast<uint8_t>(std::lround(std::clamp(g, 0.0, 255.0))));
            bmp.push_back(static_cast<uint8_t>(std::lround(std::clamp(r, 0.0, 255.0))));
        }
    }
    return bmp;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: lt_make_assets chime|tapestry OUTPUT\n");
        return 2;
    }
    const std::string what = argv[1];
    std::vector<uint8_t> bytes;
    if (what == "chime") {
        bytes = MakeChime();
    } else if (what == "tapestry") {
        bytes = MakeTapestry();
    } else {
        std::fprintf(stderr, "lt_make_assets: no asset named '%s'\n", what.c_str());
        return 2;
    }
    if (!WriteFile(argv[2], bytes)) {
        std::fprintf(stderr, "lt_make_assets: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
