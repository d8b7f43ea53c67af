// ltarc test ARCHIVE and ltarc extract [-f] ARCHIVE DIR: both run the installer's own
// extraction run over the archive file, read as a stream, with the tool as its host.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "ArchiveCheck.h"
#include "ArchiveFile.h"
#include "ArchiveReader.h"
#include "Commands.h"
#include "ExtractRun.h"
#include "PathNames.h"

#ifdef _WIN32
#include <io.h>
#define LT_ISATTY _isatty
#define LT_FILENO _fileno
#else
#include <unistd.h>
#define LT_ISATTY isatty
#define LT_FILENO fileno
#endif

namespace {

struct TFailure {
    TExtractResult Code;
    std::string Entry;
};

// Sum of the unpacked sizes, for the progress bar; walks the headers once, then rewinds.
int64_t TotalUnpacked(TAbstractStream& archive) {
    return ReadArchiveHeaders(archive).UnpackedTotal;
}

// The tool as host of the run: targets by file-name part in the folder, one line per failed
// entry, the reader's messages, and a progress bar on a terminal.
class TToolHost : public TExtractHost {
public:
    TToolHost(const std::string& archivePath,
              const std::string& folder,
              bool replace,
              int64_t total)
        : FArchivePath(archivePath), FFolder(folder), FReplace(replace), FTotal(total) {
        FShowBar = total >= (1 << 20) && LT_ISATTY(LT_FILENO(stderr));
    }

    void OnGetTargetPath(const std::string& entryName, std::string& target) override {
        target = FFolder.empty() ? entryName : FFolder + "/" + NameOfPath(entryName);
        if (FFolder.empty() || FReplace)
            return;
        std::error_code error;
        const auto type = std::filesystem::symlink_status(target, error).type();
        if (type == std::filesystem::file_type::not_found)
            return;
        EndBar();
        // A name the system cannot look up (too long, say) is not a file that exists.
        if (error && error != std::errc::no_such_file_or_directory)
            std::fprintf(stderr, "ltarc: %s: %s\n", EscapedName(target).c_str(),
                         error.message().c_str());
        else
            std::fprintf(stderr, "ltarc: %s: already exists; not replaced (-f replaces it)\n",
                         EscapedName(target).c_str());
        FRefused.push_back(entryName);
        target.clear();
    }
    void OnEntryStarted(const std::string&, const TArcFileHeader& header) override {
        FEntrySize = header.UnpackedSize;
        FContinuesInNext = (header.BlockFlags & FileContinuedInNext) != 0;
    }
    // Data left unextracted is never passed over in silence.
    void OnEntrySkipped(const std::string& entryName, const std::string& reason) override {
        EndBar();
        std::fprintf(stderr, "ltarc: %s: skipped: %s\n", EscapedName(entryName).c_str(),
                     reason.c_str());
        FFailed = true;
    }
    void OnEntryFinished(const std::string& entryName, TExtractResult result) override {
        FDoneBefore += FEntrySize;
        FEntrySize = 0;
        const bool continuesInNext = FContinuesInNext;
        FContinuesInNext = false;
        if (result == ResultOk)
            return;
        // Its data goes on in another volume, which this tool does not read.
        if (continuesInNext) {
            EndBar();
            std::fprintf(stderr, "ltarc: %s: skipped: continued in the next volume\n",
                         EscapedName(entryName).c_str());
            FFailed = true;
            return;
        }
        // An entry refused for an existing file was reported already.
        if (result == ResultCannotWrite && !FRefused.empty() && FRefused.back() == entryName) {
            FFailed = true;
            return;
        }
        Failures.push_back({result, entryName});
    }
    void OnProgress(int64_t done, int64_t) override { DrawBar(FDoneBefore + done); }
    void OnErrorMessage(const std::string& text) override {
        EndBar();
        std::fprintf(stderr, "ltarc: %s: %s\n", EscapedName(FArchivePath).c_str(), text.c_str());
        FFailed = true;
    }

    void EndBar() {
        if (FShowBar && FLastPercent >= 0)
            std::fprintf(stderr, "\n");
        FLastPercent = -1;
    }
    bool Failed() const { return FFailed || !Failures.empty(); }

    std::vector<TFailure> Failures;

private:
    void DrawBar(int64_t done) {
        if (!FShowBar)
            return;
        int percent = static_cast<int>(done * 100 / FTotal);
        if (percent == FLastPercent)
            return;
        FLastPercent = percent;
        std::string bar(static_cast<size_t>(percent / 2), '#');
        bar.resize(50, ' ');
        std::fprintf(stderr, "\r[%s] %3d%%", bar.c_str(), percent);
        std::fflush(stderr);
    }

    std::string FArchivePath;
    std::string FFolder;
    bool FReplace;
    int64_t FTotal;
    bool FShowBar;
    int FLastPercent = -1;
    int64_t FDoneBefore = 0;
    int64_t FEntrySize = 0;
    bool FContinuesInNext = false;  // the entry being produced goes on in the next volume
    bool FFailed = false;
    std::vector<std::string> FRefused;
};

// Runs the extraction; `folder` empty means verify only. Returns the exit status.
int RunExtraction(const std::string& archivePath, const std::string& folder, bool replace) {
    TArchiveFile archive;
    std::string error;
    if (!archive.Open(archivePath, error)) {
        std::fprintf(stderr, "ltarc: %s\n", EscapedName(error).c_str());
        return 1;
    }
    TToolHost host(archivePath, folder, replace, TotalUnpacked(archive.Stream()));
    TExtractRun run(host);
    run.VerifyOnly = folder.empty();
    run.ReplaceExisting = replace;
    const TExtractResult result = run.ExtractArchive(archive.Stream());
    host.EndBar();

    for (const TFailure& failure : host.Failures) {
        std::fprintf(stderr, "ltarc: result %d: %s: %s\n", static_cast<int>(failure.Code),
                     EscapedName(failure.Entry).c_str(), MeaningOfResult(failure.Code));
    }
    // A failure of the archive as a whole (not an archive, cut short, an impossible header)
    // belongs to no entry.
    bool named = false;
    for (const TFailure& failure : host.Failures)
        named = named || failure.Code == result;
    if (result != ResultOk && !named) {
        std::fprintf(stderr, "ltarc: result %d: %s\n", static_cast<int>(result),
                     MeaningOfResult(result));
    }
    if (result != ResultOk || host.Failed())
        return 1;
    std::printf("%s: all entries %s\n", EscapedName(archivePath).c_str(),
                folder.empty() ? "are good" : "extracted");
    return 0;
}

}  // namespace

int RunTestCommand(int argc, char** argv) {
    if (argc != 1) {
        std::fprintf(stderr, "usage: ltarc test ARCHIVE\n");
        return 2;
    }
    return RunExtraction(argv[0], std::string(), false);
}

int RunExtractCommand(int argc, char** argv) {
    bool replace = false;
    if (argc >= 1 && (std::strcmp(argv[0], "-f") == 0 || std::strcmp(argv[0], "--force") == 0)) {
        replace = true;
        argc--;
        argv++;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: ltarc extract [-f] ARCHIVE DIR\n");
        return 2;
    }
    std::error_code error;
    std::filesystem::create_directories(argv[1], error);
    if (!std::filesystem::is_directory(argv[1])) {
        std::fprintf(stderr, "ltarc: %s: cannot create this folder\n",
                     EscapedName(argv[1]).c_str());
        return 1;
    }
    return RunExtraction(argv[0], argv[1], replace);
}
