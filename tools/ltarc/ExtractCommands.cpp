// ltarc test ARCHIVE and ltarc extract ARCHIVE DIR: both run the installer's own extraction
// driver over the archive file, served as the resource "#101".

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "ArchiveFile.h"
#include "ArchiveReader.h"
#include "Commands.h"
#include "ExtractContext.h"
#include "ExtractDriver.h"
#include "Paths.h"

namespace {

const char* MeaningOf(int32_t code) {
    switch (code) {
        case 1:
            return "needs a version this tool does not unpack";
        case 2:
            return "the archive cannot be opened";
        case 3:
            return "damaged: its CRC-32 does not match";
        case 8:
            return "no memory for the 1 MB window";
        case 9:
            return "not an archive";
        case 10:
            return "its file header is damaged; nothing after it can be read";
        case 11:
            return "cannot be written (no target, or the file cannot be created or replaced)";
        default:
            return "unknown failure";
    }
}

struct TFailure {
    int32_t Code;
    std::string Entry;
};

// Sum of the unpacked sizes, for the progress bar; walks the headers once.
int64_t TotalUnpacked() {
    int64_t total = 0;
    TMyResourceStream stream;
    ArchiveStream = &stream;
    if (stream.Open("#101") && ReadArchiveHeader()) {
        stream.Seek(MainHeader.HeaderSize - MainFixedSize, 1);
        while (FindNextBlock(WantFileHeadersAndSubBlocks) > 0) {
            if (CurrentBlock.BlockType == BlockTypeFile)
                total += FileHeader.UnpackedSize;
            stream.Seek(NextBlockOffset, 0);
        }
    }
    ArchiveStream = nullptr;
    ExtractResult = 0;
    return total;
}

class TProgressBar {  // drawn on stderr, only when it is a terminal and the work is large
public:
    explicit TProgressBar(int64_t total) : FTotal(total) {
        FShown = total >= (1 << 20) && isatty(fileno(stderr));
    }
    void Entry(int32_t size) {
        FDoneBefore += FCurrent;
        FCurrent = size;
    }
    void Update(int32_t done) {
        if (!FShown)
            return;
        int percent = static_cast<int>((FDoneBefore + done) * 100 / FTotal);
        if (percent == FLastPercent)
            return;
        FLastPercent = percent;
        std::string bar(percent / 2, '#');
        bar.resize(50, ' ');
        std::fprintf(stderr, "\r[%s] %3d%%", bar.c_str(), percent);
        std::fflush(stderr);
    }
    void Finish() {
        if (FShown && FLastPercent >= 0)
            std::fprintf(stderr, "\n");
    }

private:
    int64_t FTotal;
    int64_t FDoneBefore = 0;
    int32_t FCurrent = 0;
    int FLastPercent = -1;
    bool FShown;
};

// Runs the driver; `folder` empty means verify only. Returns the exit status.
int RunDriver(const std::string& archivePath, const std::string& folder) {
    TArchiveFile archive;
    std::string error;
    if (!archive.Load(archivePath, error)) {
        std::fprintf(stderr, "ltarc: %s\n", error.c_str());
        return 1;
    }
    BuildCrcTable();
    TProgressBar progress(TotalUnpacked());

    // The driver keeps only the last failure; resetting the code at each entry lets the tool
    // name every entry that failed.
    std::vector<TFailure> failures;
    std::string previousEntry;
    auto collect = [&](const std::string& entry) {
        if (ExtractResult != 0)
            failures.push_back({ExtractResult, entry});
        ExtractResult = 0;
    };
    ExtractResult = 0;
    OnGetTargetPath = [&](const std::string& entry, std::string& target) {
        collect(previousEntry);
        previousEntry = entry;
        progress.Entry(FileHeader.UnpackedSize);
        target = folder.empty() ? entry : folder + "/" + NameOfPath(entry);
    };
    OnProgress = [&](int32_t done, int32_t) { progress.Update(done); };
    OnErrorMessage = [](const std::string& text) {
        std::fprintf(stderr, "ltarc: %s\n", text.c_str());
    };
    VerifyOnly = folder.empty();

    auto archiveStream = std::make_unique<TMyResourceStream>();
    auto outputStream = std::make_unique<TMyFileStream>();
    ArchiveStream = archiveStream.get();
    OutputStream = outputStream.get();
    ExtractArchive();
    progress.Finish();
    collect(ExtractResult == 10 ? EntryName : previousEntry);
    ArchiveStream = nullptr;
    OutputStream = nullptr;
    FreeDecoderBuffers();
    OnGetTargetPath = nullptr;
    OnProgress = nullptr;
    OnErrorMessage = nullptr;
    VerifyOnly = false;

    for (const TFailure& failure : failures) {
        std::fprintf(stderr, "ltarc: result %d: %s%s%s\n", failure.Code,
                     failure.Entry.empty() ? "" : failure.Entry.c_str(),
                     failure.Entry.empty() ? "" : ": ", MeaningOf(failure.Code));
    }
    if (!failures.empty())
        return 1;
    std::printf("%s: all entries %s\n", archivePath.c_str(),
                folder.empty() ? "are good" : "extracted");
    return 0;
}

}  // namespace

int RunTestCommand(int argc, char** argv) {
    if (argc != 1) {
        std::fprintf(stderr, "usage: ltarc test ARCHIVE\n");
        return 2;
    }
    return RunDriver(argv[0], std::string());
}

int RunExtractCommand(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ltarc extract ARCHIVE DIR\n");
        return 2;
    }
    std::error_code error;
    std::filesystem::create_directories(argv[1], error);
    if (!std::filesystem::is_directory(argv[1])) {
        std::fprintf(stderr, "ltarc: %s: cannot create this folder\n", argv[1]);
        return 1;
    }
    return RunDriver(argv[0], argv[1]);
}
