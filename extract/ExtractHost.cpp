/*
 * Default host behaviour and readable text for result codes. Targets go beside the running
 * program, notices are dropped, a run is never stopped and any temporary name is taken.
 * MeaningOfResult gives a sentence per named result, and IsDefinedResult uses it to tell named
 * codes from others.
 */
#include "ExtractHost.h"

#include "PathNames.h"
#include "PlatformFile.h"

void TExtractHost::OnGetTargetPath(const std::string& entryName, std::string& target) {
    target = PathBesideExe(entryName);
}

void TExtractHost::OnEntryStarted(const std::string&, const TArcFileHeader&) {}

void TExtractHost::OnEntryFinished(const std::string&, TExtractResult) {}

void TExtractHost::OnEntrySkipped(const std::string&, const std::string&) {}

void TExtractHost::OnProgress(int64_t, int64_t) {}

bool TExtractHost::StopRequested() {
    return false;
}

bool TExtractHost::AcceptTemporaryName(const std::string&) {
    return true;
}

bool TExtractHost::PutInPlace(const std::string& temporaryPath,
                              const std::string& target,
                              bool replaceExisting) {
    // The move that refuses to replace is used unless the run says the target may be replaced.
    return replaceExisting ? Platform::MoveFileOver(temporaryPath, target)
                           : Platform::MoveFileNoReplace(temporaryPath, target);
}

void TExtractHost::OnErrorMessage(const std::string&) {}

void TExtractHost::OnStatusMessage(const std::string&) {}

namespace {
// A named array, so its address serves as the marker that IsDefinedResult compares against.
constexpr char UnknownResult[] = "unknown failure";
}  // namespace

const char* MeaningOfResult(TExtractResult result) {
    switch (result) {
        case ResultOk:
            return "good";
        case ResultUnsupportedVersion:
            return "needs a format version this program does not unpack";
        case ResultCannotOpenArchive:
            return "the archive cannot be opened";
        case ResultBadChecksum:
            return "damaged: its data does not match its CRC-32 or its sizes";
        case ResultNoMemory:
            return "no memory for the 1 MB window";
        case ResultNotAnArchive:
            return "not an archive";
        case ResultBrokenFileHeader:
            return "its file header is damaged; nothing after it can be read";
        case ResultCannotWrite:
            return "cannot be written (no target, or the file cannot be created or replaced)";
        case ResultWriteFailed:
            return "writing failed (is the disk full?)";
        case ResultUnexpectedEnd:
            return "the archive ends unexpectedly; nothing after this point can be read";
        case ResultBadBlockHeader:
            return "a block header is impossible; nothing after it can be read";
        case ResultStopped:
            return "stopped before the end";
        case ResultBadName:
            return "damaged name: it holds a character no file name may hold";
    }
    // Reached only by codes that no case names, such as a number cast from outside the
    // enumeration.
    return UnknownResult;
}

bool IsDefinedResult(int32_t code) {
    // Compares addresses, not text: only the fallback returns UnknownResult itself, so any named
    // case gives a different pointer.
    return MeaningOfResult(static_cast<TExtractResult>(code)) != UnknownResult;
}
