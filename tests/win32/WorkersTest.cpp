// The two workers of the progress page, against a real window, real folders and the payload
// archive linked into this test program.

#include <windows.h>

#include <gtest/gtest.h>

#include <shlobj.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ArchiveReader.h"
#include "ExtractionWorker.h"
#include "FileFacts.h"
#include "InstallSession.h"
#include "Messages.h"
#include "PayloadFiles.h"
#include "PayloadHost.h"
#include "PayloadInfo.h"
#include "ShortcutsWorker.h"
#include "support/ShellLinkReader.h"
#include "support/TestFiles.h"

namespace {

// A hidden window that records the workers' messages.
class TMessageSink {
public:
    TMessageSink() {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = WindowProc;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "LtWorkerTestSink";
        RegisterClassA(&windowClass);
        FWindow = CreateWindowExA(0, "LtWorkerTestSink", "", 0, 0, 0, 0, 0, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
        SetWindowLongPtrA(FWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~TMessageSink() { DestroyWindow(FWindow); }
    TMessageSink(const TMessageSink&) = delete;
    TMessageSink& operator=(const TMessageSink&) = delete;

    HWND Window() const { return FWindow; }
    // Called for each message as it is handled (the sending worker waits meanwhile).
    std::function<void(UINT message, LPARAM value)> OnReceived;
    // Handles messages until `message` has arrived (or a generous time has passed).
    bool PumpUntil(UINT message) {
        for (int i = 0; i < 3000 && !Has(message); i++) {
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageA(&msg);
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
        return Has(message);
    }
    // Handles whatever arrives for a while.
    void PumpFor(int milliseconds) {
        const DWORD end = GetTickCount() + milliseconds;
        while (GetTickCount() < end) {
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageA(&msg);
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
    }
    bool Has(UINT message) const {
        for (const auto& received : FReceived) {
            if (received.first == message)
                return true;
        }
        return false;
    }
    std::vector<LPARAM> Values(UINT message) const {
        std::vector<LPARAM> values;
        for (const auto& received : FReceived) {
            if (received.first == message)
                values.push_back(received.second);
        }
        return values;
    }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* sink = reinterpret_cast<TMessageSink*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        if (sink && message >= WM_APP) {
            sink->FReceived.emplace_back(message, lParam);
            if (sink->OnReceived)
                sink->OnReceived(message, lParam);
        }
        return DefWindowProcA(window, message, wParam, lParam);
    }

    HWND FWindow = nullptr;
    std::vector<std::pair<UINT, LPARAM>> FReceived;
};

struct PercentCase {
    int32_t value, total, expect;
};
const PercentCase PercentCases[] = {
    {0, 1284080, 0},         {10000, 1284080, 0}, {642040, 1284080, 50}, {1284080, 1284080, 100},
    {1300000, 1284080, 100}, {5, 0, 0},           {50, 200, 25},         {10001, 20000, 50},
};

TEST(ExtractionWorkerTest, PercentOf) {
    for (const PercentCase& c : PercentCases) {
        SCOPED_TRACE(testing::Message() << c.value << " of " << c.total);
        EXPECT_EQ(PercentOf(c.value, c.total), c.expect);
    }
}

TEST(ExtractionWorkerTest, AFolderUnderAFileStartsNoThread) {
    TTempFolder folder;
    ASSERT_TRUE(WriteWholeFile(folder.File("taken"), {1}));
    TMessageSink sink;
    {
        TInstallSession workerSession;
        workerSession.TargetFolder = folder.File("taken") + "\\Lunar tapestry";
        TProcessFilesThread worker(sink.Window(), workerSession);
        EXPECT_TRUE(worker.FolderFailed);
    }  // destruction returns at once: there is no thread to wait for
    sink.PumpFor(200);
    EXPECT_FALSE(sink.Has(WM_EXTRACT_DONE));
    EXPECT_FALSE(sink.Has(WM_EXTRACT_PROGRESS));
}

// The progress total comes from the payload's own headers, as the archive tool lists them; the
// build read the same sum from the archive it packed.
TEST(ExtractionWorkerTest, TheProgressTotalIsThePayloadsOwnSum) {
    TPayload payload;
    ASSERT_TRUE(payload.Open());
    EXPECT_GT(payload.UnpackedTotal(), 0);
    EXPECT_EQ(payload.UnpackedTotal(), TotalUnpackedSize);
    // Opened once, the stream serves the check and then a run from its first byte.
    EXPECT_EQ(payload.Check(TotalUnpackedSize), ResultOk);
    EXPECT_EQ(payload.Check(TotalUnpackedSize), ResultOk);
    EXPECT_EQ(payload.Check(TotalUnpackedSize + 1), ResultUnexpectedEnd);
    // Each entry's size by its name: together they are the whole.
    int64_t sum = payload.EntrySize(ScreenSaverFileName);
    for (const char* name : InstallFolderFiles) {
        EXPECT_GT(payload.EntrySize(name), 0) << name;
        sum += payload.EntrySize(name);
    }
    EXPECT_EQ(sum, payload.UnpackedTotal());
    EXPECT_EQ(payload.EntrySize("no such entry"), 0);
}

// Progress is counted per entry: two entries of the same size follow each other, not overlap.
TEST(ExtractionWorkerTest, ProgressCountsEveryEntry) {
    TTempFolder folder;
    ASSERT_TRUE(WriteWholeFile(folder.File("taken"), {1}));
    TMessageSink sink;
    TInstallSession workerSession;
    ASSERT_TRUE(workerSession.Payload.Open());
    workerSession.TargetFolder = folder.File("taken") + "\\x";
    TProcessFilesThread worker(sink.Window(), workerSession);  // no thread
    TPayloadHost host(workerSession.Engine, workerSession, TInstallRoad::Wizard, worker);
    const int32_t half = TotalUnpackedSize / 2;
    TArcFileHeader header{};
    header.UnpackedSize = half;
    for (const char* name : {"one.dat", "two.dat"}) {
        host.OnEntryStarted(name, header);
        host.OnProgress(0, half);
        host.OnProgress(half - 1, half);
        host.OnEntryFinished(name, ResultOk);
    }
    const LPARAM halfway = PercentOf(half, TotalUnpackedSize);
    const std::vector<LPARAM> expected = {0,
                                          PercentOf(half - 1, TotalUnpackedSize),
                                          halfway,
                                          halfway,
                                          PercentOf(2 * half - 1, TotalUnpackedSize),
                                          PercentOf(2 * half, TotalUnpackedSize)};
    EXPECT_EQ(sink.Values(WM_EXTRACT_PROGRESS), expected);
}

TEST(ExtractionWorkerTest, TargetsKeepOnlyTheFileNameAndOneSeparator) {
    TTempFolder folder;
    ASSERT_TRUE(WriteWholeFile(folder.File("taken"), {1}));
    const std::string base = folder.File("taken") + "\\x";  // never created: no thread runs
    TMessageSink sink;
    const struct {
        std::string folder, entry, expect;
    } cases[] = {
        {base, "sub\\dir\\Readme.txt", base + "\\Readme.txt"},
        {base + "\\", "Readme.txt", base + "\\Readme.txt"},
        {base + "/", "a/b.txt", base + "/b.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder + " + " + c.entry);
        TInstallSession workerSession;
        workerSession.TargetFolder = c.folder;
        TProcessFilesThread worker(sink.Window(), workerSession);
        ASSERT_TRUE(worker.FolderFailed);
        TPayloadHost host(workerSession.Engine, workerSession, TInstallRoad::Wizard, worker);
        std::string target;
        host.OnGetTargetPath(c.entry, target);
        EXPECT_EQ(target, c.expect);
    }
}

// An empty destination is accepted by the folder chain; its files must not land at the root
// of the current drive.
TEST(ExtractionWorkerTest, AnEmptyDestinationWritesNothingButTheScreenSaver) {
    TMessageSink sink;
    TInstallSession session;
    ASSERT_TRUE(session.Payload.Open());
    session.TargetFolder = "";
    session.OverwriteMode = TOverwriteMode::OverwriteAll;
    {
        TProcessFilesThread worker(sink.Window(), session);
        ASSERT_TRUE(sink.PumpUntil(WM_EXTRACT_DONE));
    }
    EXPECT_EQ(sink.Values(WM_EXTRACT_DONE), std::vector<LPARAM>{11});
    EXPECT_FALSE(FileExists("C:\\LTRemove.exe"));
    EXPECT_FALSE(FileExists("\\LTRemove.exe"));
    EXPECT_TRUE(FileExists(session.ScreenSaverPath));
    DeleteFileA(session.ScreenSaverPath.c_str());
}

TEST(ExtractionWorkerTest, InstallsThePayload) {
    TTempFolder folder;
    TMessageSink sink;
    TInstallSession session;
    ASSERT_TRUE(session.Payload.Open());
    const std::string destination = folder.File("Tarvik\\Lunar tapestry\\");
    session.TargetFolder = destination;
    {
        TProcessFilesThread worker(sink.Window(), session);
        ASSERT_FALSE(worker.FolderFailed);
        ASSERT_TRUE(sink.PumpUntil(WM_EXTRACT_DONE));
    }
    // The record: the two folders made, and every file as written.
    EXPECT_EQ(
        session.InstalledItems.Folders,
        (std::vector<std::string>{folder.File("Tarvik"), folder.File("Tarvik\\Lunar tapestry")}));
    ASSERT_EQ(session.InstalledItems.Files.size(), 5u);
    for (const TLoggedFile& file : session.InstalledItems.Files) {
        SCOPED_TRACE(file.Path);
        TFileFacts facts;
        ASSERT_TRUE(ReadFileFacts(file.Path, facts));
        EXPECT_GT(facts.Size, 0);
        EXPECT_EQ(facts, file.Facts);
    }
    const TInstallLog firstRecord = session.InstalledItems;
    EXPECT_EQ(session.InstallFolder, folder.File("Tarvik\\Lunar tapestry"));
    EXPECT_EQ(sink.Values(WM_EXTRACT_DONE), std::vector<LPARAM>{0});
    const std::vector<LPARAM> progress = sink.Values(WM_EXTRACT_PROGRESS);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 100);
    for (size_t i = 1; i < progress.size(); i++)
        EXPECT_LE(progress[i - 1], progress[i]) << "at report " << i;

    char windowsFolder[MAX_PATH];
    GetWindowsDirectoryA(windowsFolder, sizeof(windowsFolder));
    EXPECT_EQ(session.ScreenSaverPath, std::string(windowsFolder) + "\\Lunar Tapestry.scr");
    EXPECT_EQ(session.ScreenSaverPathForLaunch(), session.ScreenSaverPath);
    EXPECT_TRUE(FileExists(session.ScreenSaverPath));
    EXPECT_EQ(LocalWriteTime(session.ScreenSaverPath), (std::vector<int>{1997, 10, 1, 1, 0, 0}));
    EXPECT_TRUE(FileExists(folder.File("Tarvik\\Lunar tapestry\\LTRemove.exe")));
    EXPECT_FALSE(FileExists(folder.File("Tarvik\\Lunar tapestry\\Lunar Tapestry.scr")));

    // A second run finds everything the same: the first answer decides (here: keep all).
    session.OverwriteMode = TOverwriteMode::SkipAll;
    TMessageSink again;
    {
        TProcessFilesThread worker(again.Window(), session);
        ASSERT_TRUE(again.PumpUntil(WM_EXTRACT_DONE));
    }
    EXPECT_EQ(again.Values(WM_EXTRACT_DONE), std::vector<LPARAM>{11});
    EXPECT_EQ(session.ScreenSaverPath, "");  // declined: no screen saver path
    // Nothing written, nothing made; but every file kept is the payload's own, byte for byte,
    // so the record names it again (and the uninstaller will remove it).
    TInstallLog expected = firstRecord;
    expected.Files.insert(expected.Files.end(), firstRecord.Files.begin(), firstRecord.Files.end());
    EXPECT_EQ(FormatInstallLog(session.InstalledItems), FormatInstallLog(expected));
    DeleteFileA((std::string(windowsFolder) + "\\Lunar Tapestry.scr").c_str());
}

// Leaving the wizard in the middle of the extraction: the worker stops at its next buffer and
// ends, the entry it was writing is dropped with its temporary file, and an older file at that
// name is left as it was.
TEST(ExtractionWorkerTest, AStopRequestEndsTheExtractionWithoutLeftovers) {
    TTempFolder folder;
    const std::string destination = folder.File("Lunar tapestry");
    ASSERT_TRUE(CreateDirectoryA(destination.c_str(), nullptr));
    const std::vector<uint8_t> older = {'o', 'l', 'd'};
    ASSERT_TRUE(WriteWholeFile(destination + "\\LTRemove.exe", older));
    char windowsFolder[MAX_PATH];
    GetWindowsDirectoryA(windowsFolder, sizeof(windowsFolder));
    TInstallSession session;
    ASSERT_TRUE(session.Payload.Open());
    session.TargetFolder = destination;
    session.OverwriteMode = TOverwriteMode::OverwriteAll;
    TMessageSink sink;
    {
        TProcessFilesThread worker(sink.Window(), session);
        ASSERT_FALSE(worker.FolderFailed);
        // The first report inside an entry (not the 0 of an entry's start) asks for the stop.
        sink.OnReceived = [&](UINT message, LPARAM value) {
            if (message == WM_EXTRACT_PROGRESS && value > 0)
                worker.RequestStop();
        };
        ASSERT_TRUE(sink.PumpUntil(WM_EXTRACT_DONE));
    }
    EXPECT_EQ(sink.Values(WM_EXTRACT_DONE), std::vector<LPARAM>{ResultStopped});
    EXPECT_EQ(ReadWholeFile(destination + "\\LTRemove.exe"), older);
    for (const std::string& where : {destination, std::string(windowsFolder)}) {
        for (const auto& item : std::filesystem::directory_iterator(where))
            EXPECT_NE(item.path().filename().string().rfind("~lt", 0), 0u)
                << "a temporary file was left: " << item.path().string();
    }
    DeleteFileA((std::string(windowsFolder) + "\\Lunar Tapestry.scr").c_str());
}

TEST(ShortcutWorkerTest, WritesTheSettingsShortcutInTheGroupFolder) {
    TTempFolder folder;
    TMessageSink sink;
    TInstallSession session;
    const std::string group = folder.File("Lunar tapestry");
    {
        TProcessShortsThread worker(sink.Window(), group + "\\", "C:\\windows\\Lunar Tapestry.scr",
                                    session);
        EXPECT_FALSE(worker.FolderFailed);
        ASSERT_TRUE(sink.PumpUntil(WM_SHORTCUTS_DONE));
    }
    EXPECT_EQ(sink.Values(WM_SHORTCUTS_DONE), std::vector<LPARAM>{0});
    EXPECT_EQ(session.ShortcutFolder, group);
    TShellLinkFields link = ReadShellLink(ReadWholeFile(group + "\\Lunar Tapestry Settings.Lnk"));
    ASSERT_TRUE(link.Valid);
    EXPECT_EQ(link.Arguments, "desk.cpl,InstallScreenSaver C:\\windows\\Lunar Tapestry.scr");
    EXPECT_EQ(link.Description, "Lunar Tapestry Settings");
    EXPECT_EQ(link.IconLocation, "C:\\windows\\Lunar Tapestry.scr");
    // The record: the group folder made, and the shortcut as written.
    EXPECT_EQ(session.InstalledItems.Folders, std::vector<std::string>{group});
    ASSERT_EQ(session.InstalledItems.Files.size(), 1u);
    EXPECT_EQ(session.InstalledItems.Files[0].Path, group + "\\Lunar Tapestry Settings.Lnk");
    TFileFacts facts;
    ASSERT_TRUE(ReadFileFacts(session.InstalledItems.Files[0].Path, facts));
    EXPECT_EQ(facts, session.InstalledItems.Files[0].Facts);
}

TEST(ShortcutWorkerTest, AGroupFolderUnderAFileReportsAtOnce) {
    TTempFolder folder;
    ASSERT_TRUE(WriteWholeFile(folder.File("file"), {1}));
    TMessageSink sink;
    TInstallSession session;
    session.ShortcutFolder = "before";
    TProcessShortsThread worker(sink.Window(), folder.File("file\\group"), "C:\\x.scr", session);
    EXPECT_TRUE(worker.FolderFailed);
    // Sent within the construction, on this thread: already handled.
    EXPECT_EQ(sink.Values(WM_SHORTCUTS_DONE), std::vector<LPARAM>{1});
    EXPECT_EQ(session.ShortcutFolder, "before");
}

}  // namespace
