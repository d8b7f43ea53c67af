#pragma once
// The install's steps, knowing no window: create the destination, extract the payload through
// the target policy, write the records, make the Start-menu group and the settings shortcut,
// commit. The wizard's workers each call one step and its progress page the records and the
// commit; the silent road calls them in order. Every change a step makes is recorded in the
// install's journal (ChangeJournal_win32.h) before it is made, so that Rollback, or the next
// start after a crash (RecoverUnfinishedInstall), puts the computer back as it was. Commit ends
// the journal: the install record is written, then what was moved aside is deleted.
//
// Threads: one step at a time. CreateDestination and PrepareGroup run where the wizard builds
// its workers (the UI thread), ExtractPayload on the extraction thread, WriteShortcut on the
// shortcut thread (it initializes COM there), the rest on the UI thread.

#include <cstdint>
#include <string>
#include <vector>

#include "ChangeJournal_win32.h"
#include "ExtractResult.h"
#include "InstallState.h"
#include "Registry_win32.h"

// What became of one payload entry, for a log.
struct TEntryOutcome {
    std::string EntryName;
    std::string Path;  // where it went, the file kept in its place, or empty
    int64_t Size = 0;  // its unpacked size, as the payload's headers give it
    TExtractResult Result = ResultOk;
    bool Kept = false;       // a same-or-newer file was there and stays
    bool AtRestart = false;  // the file there is in use: the new one replaces it at restart
};

// How the road that runs the install answers and follows the extraction.
class TInstallListener {
public:
    TInstallListener() = default;
    virtual ~TInstallListener() = default;
    TInstallListener(const TInstallListener&) = delete;
    TInstallListener& operator=(const TInstallListener&) = delete;

    // "The same or newer file exists...": true to replace it. Asked on the extraction's thread.
    virtual bool AskOverwrite(const std::string& entryName) = 0;
    // The percentage of the whole payload extracted so far.
    virtual void OnPercent(int32_t) {}
    // Asked between buffers: true stops the extraction there.
    virtual bool StopRequested() { return false; }
    virtual void OnEntryDone(const TEntryOutcome&) {}
    // "Unexpected end of file", "Broken header".
    virtual void OnPayloadMessage(const std::string&) {}
};

enum class TInstallRoad {
    Wizard,      // one overwrite answer for the rest of the run; a kept screen saver is not ours
    Unattended,  // every same-or-newer file asked about (and kept) on its own, and logged; a
                 // kept screen saver is the one the records and the shortcut name
};

class TInstallEngine {
public:
    TInstallEngine(TInstallState& state, TInstallRoad road);
    // Undoes what was neither committed nor rolled back.
    ~TInstallEngine();
    TInstallEngine(const TInstallEngine&) = delete;
    TInstallEngine& operator=(const TInstallEngine&) = delete;

    // The destination folder chain (TargetFolder); sets InstallFolder and records the folders
    // it made. False when it cannot be made.
    bool CreateDestination();
    // Every payload entry: the screen saver to the Windows folder, the rest to InstallFolder,
    // a same-or-newer file replaced only after the listener's yes. The run's ExtractResult.
    TExtractResult ExtractPayload(TInstallListener& listener);
    // The product key's "InstallDir", the App Paths entry and the Uninstall entry. True when all
    // three were written.
    bool WriteRecords();
    // The group folder chain; sets ShortcutFolder, ShortcutSubPath and "ShellFolder". False when
    // the folder cannot be made.
    bool PrepareGroup(const std::string& groupFolder);
    // The settings shortcut in ShortcutFolder, handing `screenSaverPath` to the screen-saver
    // installer. False when it could not be written.
    bool WriteShortcut(const std::string& screenSaverPath);

    // The install stands: the record of what it wrote (merged with an earlier one), then what
    // was moved aside is deleted, then the journal. True when the install is committed.
    bool Commit();
    // Undoes every change of this run, the last first. True when all was undone; what could
    // not be (a file in use) stays in the journal for the next start.
    bool Rollback();
    // True once a step has changed something (or announced a change) and neither Commit nor
    // Rollback has ended that.
    bool HasChanges() const { return FJournal.HasEntries(); }
    bool Committed() const { return FCommitted; }

    // For the extraction's host (InstallEngine.cpp): a temporary name beside a target, recorded
    // before the file is made; false for a name that is taken.
    bool ClaimTemporaryName(const std::string& path);
    // Puts a finished file in place of what is at `target` (moved aside first); its size and
    // CRC-32 go to `facts`. When `target` is in use, the finished file stays under its
    // temporary name and replaces it at the next restart (the commit schedules that; the
    // target goes to the state's ReplacedAtRestart). False when it stayed where it was.
    bool PlaceFile(const std::string& temporaryPath, const std::string& target, TFileFacts& facts);

private:
    bool Note(const TJournalEntry& entry);
    bool WaitForRestart(const std::string& temporaryPath, const std::string& target);
    // The folder chain of `path`, each missing folder journaled first; `createdTop`, when
    // given, receives the topmost folder made (empty when none was).
    bool CreateFolders(std::string& path, std::string* createdTop);
    bool SnapshotKey(const std::string& keyName);
    void Step();
    static void StepHook(void* engine);

    TInstallState& FState;
    TInstallRoad FRoad;
    TChangeJournal FJournal;
    std::vector<std::string> FSnapshotKeys;  // keys whose contents the journal holds already
    bool FCommitted = false;
    uint32_t FSteps = 0;       // steps made, counted for the test builds' crash point
    uint32_t FCrashAfter = 0;  // test builds only: the step after which the process ends
};

// The records of this install: the target folder as the user gave it, and what the extraction
// made (the install folder, the screen saver's path).
TInstallRecords InstallRecordsOf(const TInstallState& state);

// A start of setup: an install that did not finish (a journal left behind) is undone, or its
// commit completed. UI thread, before anything else is changed.
TJournalRecovery RecoverUnfinishedInstall();
