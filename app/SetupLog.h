#pragma once
// The log of a run of setup, written on both roads, silent and wizard, by the same lines: the
// switches, the folders, each file and what became of it, each answer, the records, the commit
// or the rollback and the exit code. It goes to the /LOG= file when one is named, otherwise to
// "Lunar Tapestry Setup.log" in the user's temporary folder, the previous run's kept as
// "Lunar Tapestry Setup.old.log". The safe-log rules of TLogFile hold for both (a file that is
// not setup's own log, a link, is never written). TLogFile writes nothing while it is not open,
// so every line below may be written whatever became of the opening.

#include <string>

#include "InstallEngine.h"
#include "InstallState.h"
#include "LogFile_win32.h"

// Opens the /LOG= file `requested`, or (when empty) the default log after keeping the previous
// one under its older name. A default log that cannot be opened leaves the run without one.
TLogOpening OpenSetupLog(TLogFile& log, const std::string& requested);

// The lines about each payload entry, and what they add up to.
class TEntryLog {
public:
    explicit TEntryLog(TLogFile& log) : FLog(log) {}
    // One line: installed (or waiting for the restart), kept, or failed and why.
    void Entry(const TEntryOutcome& entry);
    // The overwrite question's answer, from the wizard's box.
    void Answer(const std::string& entryName, bool replace);
    TLogFile& Log() const { return FLog; }
    bool Failed() const { return FFailed; }
    bool DiskFull() const { return FDiskFull; }
    int KeptCount() const { return FKeptCount; }

private:
    TLogFile& FLog;
    bool FFailed = false;
    bool FDiskFull = false;
    int FKeptCount = 0;
};

// The records' line: written or not, and where.
void LogRecords(TLogFile& log, const TInstallState& state, bool written);
// The files that are put in place at the computer's next restart, one line each.
void LogRestartReplacements(TLogFile& log, const TInstallState& state);
// The commit's line.
void LogCommit(TLogFile& log, bool committed);
// The rollback's line: complete, or what waits for the next start.
void LogRollback(TLogFile& log, bool complete);
