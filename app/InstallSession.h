#pragma once
// One run of the setup program as an object: what the user chose on the wizard pages, what the
// workers found and wrote, and the flags by which the progress page, the workers and the exit
// road hand over to each other. The wizard makes one for its run and its pages reach it through
// their page parameter. Texts are ANSI strings.
//
// Threads: the UI thread owns everything except OverwriteMode, ScreenSaverPath and the files of
// InstalledItems, which the workers' threads write before they send their done message; the UI
// thread reads them only while handling that message or later. InstallFolder, ShortcutFolder,
// ShortcutSubPath and the folders of InstalledItems are written by a worker's construction on
// the UI thread, before that worker's thread starts.

#include <cstdint>
#include <memory>

#include "InstallEngine.h"
#include "InstallState.h"
#include "LogFile_win32.h"

class TProcessFilesThread;
class TProcessShortsThread;

// The licence document, as the wizard located it among the program's resources: it stays
// mapped for the life of the process. Empty when there is none.
struct TLicenceDocument {
    const uint8_t* Data = nullptr;
    int32_t Size = 0;
};

// The install's choices and results (TInstallState), and what only the wizard has: the
// licence, its workers and the flags between the progress page and the exit road.
class TInstallSession : public TInstallState {
public:
    TInstallSession();
    // Waits for the workers' threads.
    ~TInstallSession();

    // Whether the exit road starts the Display control panel's screen-saver installer.
    bool LaunchSettings = false;
    // Set when leaving the progress page may release the workers.
    bool InstallFinished = false;
    // Workers of the progress page: the latest activation's extraction worker, and the
    // shortcut worker. Released (and so waited for) by the progress page or the exit road.
    std::unique_ptr<TProcessFilesThread> FilesWorker;
    std::unique_ptr<TProcessShortsThread> ShortcutsWorker;
    // The licence page's document.
    TLicenceDocument Licence;
    // The run's log (SetupLog.h), opened by the entry; nothing is written while it is closed.
    // The UI thread writes it, and the extraction thread while the UI thread waits for it.
    TLogFile Log;
    // The install's steps, its journal and its commit or rollback.
    TInstallEngine Engine{*this, TInstallRoad::Wizard};
};
