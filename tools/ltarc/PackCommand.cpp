// ltarc pack: reads the files named, packs them into a RAR 2.0 archive in memory, and writes it
// through a temporary file that replaces ARCHIVE only once complete, so a failure never leaves
// a partial archive behind.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ArchiveWriter.h"
#include "Commands.h"
#include "SourceFile.h"

using namespace Packer;

#ifdef _WIN32
#include <io.h>
// The platform's names for the terminal test on stderr, which decides whether the progress bar is
// drawn.
#define LT_ISATTY _isatty
#define LT_FILENO _fileno
#else
#include <unistd.h>
#define LT_ISATTY isatty
#define LT_FILENO fileno
#endif

namespace {

// Printed to stdout for --help, and to stderr after the message for a usage error.
const char PackUsage[] =
    "usage: ltarc pack [options] ARCHIVE FILE...\n"
    "Packs the FILEs, in the order given, into the RAR 2.0 archive ARCHIVE (replaced if it\n"
    "exists). Each entry is named by its path as given, with backslashes between folders.\n"
    "\n"
    "options:\n"
    "  -s, --solid         one solid stream: later entries refer back to earlier ones\n"
    "      --store         store the files without compression\n"
    "  -m1 .. -m5          compression level, 1 fastest .. 5 smallest (default 3)\n"
    "      --level=N       the same as -mN\n"
    "      --upper-marker  begin the archive with \"Rar!\" instead of \"rar!\"\n"
    "  -q, --quiet         no progress bar\n"
    "  -h, --help          this text\n";

// The parsed command line. Options go to BuildArchive unchanged, and the archive and files come
// from the operands.
struct TPackArguments {
    TPackOptions Options;
    bool Quiet = false;
    bool Help = false;
    std::string Archive;
    std::vector<std::string> Files;
};

// Accepts exactly one digit from MinLevel to MaxLevel, so "3" gives 3. An empty text, "10" or "x"
// gives false and leaves level as it was.
bool ParseLevel(const char* text, int32_t& level) {
    if (std::strlen(text) != 1 || text[0] < '0' + MinLevel || text[0] > '0' + MaxLevel)
        return false;
    level = text[0] - '0';
    return true;
}

// False with a message on wrong usage.
bool ParseArguments(int argc, char** argv, TPackArguments& args, std::string& error) {
    bool optionsEnded = false;
    std::vector<std::string> operands;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        // A lone "-", any word not starting with '-', and every word after "--" is an operand.
        // Example: "-s out.rar -- -q" turns solid on and packs a file named -q into out.rar.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            operands.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "-s" || arg == "--solid") {
            args.Options.Solid = true;
        } else if (arg == "--store") {
            args.Options.StoreOnly = true;
        } else if (arg.rfind("-m", 0) == 0) {
            if (!ParseLevel(arg.c_str() + 2, args.Options.Level)) {
                error = "level must be -m1 to -m5, not '" + arg + "'";
                return false;
            }
        } else if (arg.rfind("--level=", 0) == 0) {
            if (!ParseLevel(arg.c_str() + 8, args.Options.Level)) {
                error = "level must be 1 to 5, not '" + arg.substr(8) + "'";
                return false;
            }
        } else if (arg == "--upper-marker") {
            args.Options.UpperCaseMarker = true;
        } else if (arg == "-q" || arg == "--quiet") {
            args.Quiet = true;
        } else if (arg == "-h" || arg == "--help") {
            // Help returns at once, so words after it, even wrong ones, are not checked.
            args.Help = true;
            return true;
        } else {
            error = "unknown option '" + arg + "'";
            return false;
        }
    }
    // These checks run after the whole loop, so the order of options and operands does not matter
    // to them.
    if (args.Options.Solid && args.Options.StoreOnly) {
        error = "--solid and --store exclude each other";
        return false;
    }
    // The first operand names the archive and the rest are the files in their given order; fewer
    // than two operands is a usage error.
    if (operands.size() < 2) {
        error = operands.empty() ? "no archive named" : "no files to pack";
        return false;
    }
    args.Archive = operands[0];
    args.Files.assign(operands.begin() + 1, operands.end());
    return true;
}

// A progress bar on the terminal, redrawn when the percentage changes.
class TProgressBar {
public:
    explicit TProgressBar(bool enabled) : FEnabled(enabled) {}
    // Ends the bar's line so that whatever is printed next starts on a new line.
    ~TProgressBar() {
        if (FEnabled && FShown >= 0)
            std::fputc('\n', stderr);
    }
    TProgressBar(const TProgressBar&) = delete;
    TProgressBar& operator=(const TProgressBar&) = delete;

    void Show(uint64_t done, uint64_t total) {
        if (!FEnabled)
            return;
        // A total of 0 counts as finished. Otherwise 50 of 200 gives 25, and the bar is redrawn
        // only when this integer percentage changes.
        const int percent = total == 0 ? 100 : static_cast<int>(done * 100 / total);
        if (percent == FShown)
            return;
        FShown = percent;
        constexpr int Width = 40;
        char bar[Width + 1];
        // At 25 percent, 10 of the 40 cells are filled with '#' and the rest with '.'.
        const int filled = percent * Width / 100;
        for (int i = 0; i < Width; ++i)
            bar[i] = i < filled ? '#' : '.';
        bar[Width] = '\0';
        // The carriage return goes back to the start of the line, so each draw overwrites the one
        // before.
        std::fprintf(stderr, "\rpacking [%s] %3d%%", bar, percent);
        std::fflush(stderr);
    }

private:
    bool FEnabled;
    int FShown = -1;
};

// Writes the archive next to its final name and moves it over; removes the temporary file on
// any failure.
bool WriteArchiveFile(const std::string& path,
                      const std::vector<uint8_t>& bytes,
                      std::string& error) {
    // The temporary file sits beside the archive with ".partial" added to its name, so the rename
    // happens within the same folder.
    const std::string temporary = path + ".partial";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        error = "cannot write '" + path + "': " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // errno is saved before fclose, which may change it, so a failed write reports its own reason.
    const int writeErrno = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        error = "cannot write '" + path + "': " + std::strerror(written ? errno : writeErrno);
        std::remove(temporary.c_str());
        return false;
    }
    std::error_code ec;
    // Only a fully written and closed file is renamed over the archive, replacing any existing
    // ARCHIVE.
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        error = "cannot write '" + path + "': " + ec.message();
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace

int RunPackCommand(int argc, char** argv) {
    TPackArguments args;
    std::string error;
    if (!ParseArguments(argc, argv, args, error)) {
        std::fprintf(stderr, "ltarc pack: %s\n%s", error.c_str(), PackUsage);
        return 2;
    }
    if (args.Help) {
        std::fputs(PackUsage, stdout);
        return 0;
    }
    // All files are read before packing starts. The first that cannot be read ends the command
    // with status 1, and nothing is written.
    std::vector<TPackEntry> entries(args.Files.size());
    for (size_t i = 0; i < args.Files.size(); ++i) {
        if (!ReadSourceFile(args.Files[i], entries[i], error)) {
            std::fprintf(stderr, "ltarc pack: %s\n", error.c_str());
            return 1;
        }
    }
    std::vector<uint8_t> archive;
    {
        // The bar is drawn only when stderr is a terminal and -q was not given. BuildArchive
        // reports its progress through the callback.
        TProgressBar bar(!args.Quiet && LT_ISATTY(LT_FILENO(stderr)));
        const bool built =
            BuildArchive(entries, args.Options, archive, error,
                         [&](uint64_t done, uint64_t total) { bar.Show(done, total); });
        if (!built) {
            std::fprintf(stderr, "ltarc pack: %s\n", error.c_str());
            return 1;
        }
    }
    if (!WriteArchiveFile(args.Archive, archive, error)) {
        std::fprintf(stderr, "ltarc pack: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
