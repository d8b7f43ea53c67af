#pragma once
// One run of the setup program as an object: what the user chose on the wizard pages, what the
// workers found and wrote, and the flags by which the progress page, the workers and the exit
// road hand over to each other. The wizard makes one for its run and its pages reach it through
// their page parameter; the silent road makes its own. Texts are ANSI strings.
//
// Threads: the UI thread owns everything except OverwriteMode, ScreenSaverPath and the files of
// InstalledItems, which the workers' threads write before they send their done message; the UI
// thread reads them only while handling that message or later. InstallFolder, ShortcutFolder,
// ShortcutSubPath and the folders of InstalledItems are written by a worker's construction on
// the UI thread, before that worker's thread starts.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "InstallLog.h"
#include "Payload.h"
#include "TargetPolicy.h"

class TProcessFilesThread;
class TProcessShortsThread;

// The licence document, as the wizard located it among the program's resources: it stays
// mapped for the life of the process. Empty when there is none.
struct TLicenceDocument {
    const uint8_t* Data = nullptr;
    int32_t Size = 0;
};

class TInstallSession {
public:
    TInstallSession();
    // Waits for the workers' threads.
    ~TInstallSession();
    TInstallSession(const TInstallSession&) = delete;  // the workers report to this one
    TInstallSession& operator=(const TInstallSession&) = delete;

    // Destination folder: the proposal of the destination page, then what the user typed or
    // browsed.
    std::string TargetFolder;
    // Start-menu group folder (full path) that receives the shortcut.
    std::string GroupFolder;
    // The group as shown in the group page's edit box: relative to ProgramsFolder.
    std::string GroupName;
    // The Programs folder of the Start menu, looked up when the group page is created.
    std::string ProgramsFolder;
    // False while "Do not create shortcuts in Start menu" is checked.
    bool CreateShortcuts = true;
    // Whether the exit road starts the Display control panel's screen-saver installer.
    bool LaunchSettings = false;
    // Set when leaving the progress page may release the workers.
    bool InstallFinished = false;
    // Workers of the progress page: the latest activation's extraction worker, and the
    // shortcut worker. Released (and so waited for) by the progress page or the exit road.
    std::unique_ptr<TProcessFilesThread> FilesWorker;
    std::unique_ptr<TProcessShortsThread> ShortcutsWorker;

    // The destination folder as the extraction worker created it (one trailing separator
    // removed).
    std::string InstallFolder;
    // Answer to the overwrite question, for the rest of the run once given.
    TOverwriteMode OverwriteMode = TOverwriteMode::Ask;
    // Full path of the installed screen saver file; empty when that entry was skipped. Written
    // by the extraction thread through SetScreenSaverPath.
    std::string ScreenSaverPath;
    // What this run has written: each file with its size and CRC-32 as written, each folder it
    // created; the progress page records the whole after each of the two workers.
    TInstallLog InstalledItems;
    // Folder that receives the shortcut, and the same folder relative to the Programs folder.
    std::string ShortcutFolder;
    std::string ShortcutSubPath;
    // The licence page's document.
    TLicenceDocument Licence;
    // The archive this run installs, opened once by the entry.
    TPayload Payload;

    // The extraction thread records the screen saver's path once per run (the payload holds
    // one screen saver entry, and a run has at most one extraction thread at a time). The exit
    // road may run while a cancelled extraction is still working, so it reads through
    // ScreenSaverPathForLaunch, which gives the path only once it is completely written (and
    // empty before that). A second writer would need a lock here.
    void SetScreenSaverPath(const std::string& path);
    std::string ScreenSaverPathForLaunch() const;

private:
    std::atomic<bool> FScreenSaverPathWritten{false};
};
