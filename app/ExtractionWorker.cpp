#include "ExtractionWorker.h"

#include <algorithm>
#include <memory>
#include <new>

#include "ArchiveReader.h"
#include "ExtractRun.h"
#include "FileFacts.h"
#include "InstallSession.h"
#include "Messages.h"
#include "Paths.h"
#include "PlatformFile.h"
#include "ProductTexts.h"
#include "Streams.h"
#include "TargetPolicy.h"

// The Windows folder, when its drive reports free space; empty otherwise.
std::string UsableWindowsFolder() {
    char buffer[MAX_PATH + 1];
    if (GetWindowsDirectoryA(buffer, sizeof(buffer)) == 0)
        return std::string();
    std::string folder(buffer);
    return DriveFreeSpace(folder) != 0 ? folder : std::string();
}

// What lies at `target`: a file that opens for reading, and how its last write compares with
// the time stamp. A file whose time cannot be read counts as older.
TExistingFile ProbeTarget(void*, const std::string& target) {
    HANDLE file = CreateFileA(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return TExistingFile::None;
    FILETIME created, accessed, written;
    const bool known = GetFileTime(file, &created, &accessed, &written) != FALSE;
    CloseHandle(file);
    if (!known)
        return TExistingFile::Older;
    const uint64_t writeTime =
        (static_cast<uint64_t>(written.dwHighDateTime) << 32) | written.dwLowDateTime;
    const uint64_t stampTime = Platform::FileTimeOfLocalDosTime(InstallDosDate, InstallDosTime);
    return CompareWithStamp(writeTime, stampTime);
}

namespace {

// "The same or newer file exists...", owned by the progress page, captioned with the entry's
// file name. Asked on the extraction thread, which waits for the answer.
bool AskOverwrite(void* ownerWindow, const std::string& entryName) {
    const std::string caption = OverwriteCaptionPrefix + NameOfPath(entryName);
    return MessageBoxA(static_cast<HWND>(ownerWindow), OverwriteQuestion, caption.c_str(),
                       MB_YESNO | MB_ICONWARNING) == IDYES;
}

#ifdef LT_TEST_HOOKS
// Test builds only (never the release): the end-to-end scenarios slow the extraction down to
// exit the wizard in the middle of a file. LT_TEST_EXTRACTION_DELAY holds the milliseconds
// each buffer waits.
uint32_t TestExtractionDelay() {
    char text[16];
    const DWORD length = GetEnvironmentVariableA("LT_TEST_EXTRACTION_DELAY", text, sizeof(text));
    if (length == 0 || length >= sizeof(text))
        return 0;
    uint32_t delay = 0;
    for (DWORD i = 0; i < length && text[i] >= '0' && text[i] <= '9' && delay < 10000; i++)
        delay = delay * 10 + static_cast<uint32_t>(text[i] - '0');
    return delay;
}
#endif

}  // namespace

int32_t PercentOf(int32_t value, int32_t total) {
    if (value > 10000) {
        value /= 100;
        total /= 100;
    }
    if (total == 0)
        return 0;
    if (value > total)
        return 100;
    return value * 100 / total;
}

TProcessFilesThread::TProcessFilesThread(HWND ownerWindow, TInstallSession& session)
    : TWorkerThread(ownerWindow),
      // The progress rule counts in 32 bits; the payload comes nowhere near 2 GiB.
      FTotal(static_cast<int32_t>(std::min<int64_t>(session.Payload.UnpackedTotal(), INT32_MAX))),
      FSession(session),
      FFolder(session.TargetFolder) {
#ifdef LT_TEST_HOOKS
    FTestDelay = TestExtractionDelay();
#endif
    std::string path = FFolder;
    std::string existingPart;
    const std::vector<std::string> missing = MissingFolders(path);
    if (!MakeFolderChain(path, existingPart)) {
        FolderFailed = true;
        return;
    }
    session.InstallFolder = path;
    session.InstalledItems.Folders.insert(session.InstalledItems.Folders.end(), missing.begin(),
                                          missing.end());
    // Without a thread the page would wait for WM_EXTRACT_DONE for ever.
    if (!Start())
        Report(WM_EXTRACT_DONE, ResultNoMemory);
}

void TProcessFilesThread::Execute() {
    TExtractResult result;
    {
        // The run and its 1 MB window live only while the thread extracts.
        std::unique_ptr<TExtractRun> run(new (std::nothrow) TExtractRun(*this));
        if (run)
            run->FileTime = InstallTimeStamp;
        result = run ? run->ExtractArchive(FSession.Payload.Stream()) : ResultNoMemory;
    }
    ExtractionStopped = result == ResultStopped;
    Report(WM_EXTRACT_DONE, result);
}

TTargetRequest PayloadTargetRequest(const std::string& entryName, const std::string& folder) {
    TTargetRequest request;
    request.EntryName = entryName;
    request.Folder = folder;
    if (IsScreenSaverEntry(entryName))
        request.WindowsFolder = UsableWindowsFolder();
    return request;
}

void RecordWrittenFile(TInstallSession& session, const std::string& path) {
    TLoggedFile written;
    if (!ReadFileFacts(path, written.Facts))
        return;
    written.Path = path;
    session.InstalledItems.Files.push_back(written);
}

void TProcessFilesThread::OnGetTargetPath(const std::string& entryName, std::string& target) {
    TTargetRequest request = PayloadTargetRequest(entryName, FFolder);
    request.Probe = ProbeTarget;
    request.Ask = AskOverwrite;
    request.Context = OwnerWindow();
    target = ChooseTarget(request, FSession.OverwriteMode);
    FTarget = target;
    FEntryProduced = false;
    if (IsScreenSaverEntry(entryName))
        FSession.SetScreenSaverPath(target);
}

void TProcessFilesThread::OnEntryStarted(const std::string&, const TArcFileHeader& header) {
    // The progress rule counts in 32 bits; no entry of the payload comes near 2 GiB.
    FEntrySize =
        header.UnpackedSize > INT32_MAX ? INT32_MAX : static_cast<int32_t>(header.UnpackedSize);
    FEntryProduced = true;
}

// The end of an entry moves the bar to it, so the bar reaches 100 with the last entry even
// though the decoder reports only every 4 KB.
void TProcessFilesThread::OnEntryFinished(const std::string&, TExtractResult result) {
    if (result == ResultOk && FEntryProduced && !FTarget.empty())
        RecordWrittenFile(FSession, FTarget);
    FTarget.clear();
    if (FEntrySize <= 0)
        return;
    FDoneBefore += FEntrySize;
    FEntrySize = 0;
    SendPercent(0);
}

bool TProcessFilesThread::StopRequested() {
    if (FTestDelay != 0)
        Sleep(FTestDelay);
    return FStopRequested.load();
}

void TProcessFilesThread::OnProgress(int64_t done, int64_t) {
    SendPercent(done > INT32_MAX ? INT32_MAX : static_cast<int32_t>(done));
}

void TProcessFilesThread::SendPercent(int32_t doneInEntry) {
    Report(WM_EXTRACT_PROGRESS, PercentOf(FDoneBefore + doneInEntry, FTotal));
}
