/*
 * Writes the log lines that the silent and wizard runs share. OpenSetupLog supplies the default
 * names and the header. TEntryLog turns each payload entry's outcome into one line, counting kept
 * files and noting any failure and any full disk for the caller. The free functions each write one
 * line, or one per file waiting for the restart, for the records, the commit and the rollback.
 */
#include "SetupLog.h"

#include <windows.h>

#include "DecimalText.h"
#include "Paths.h"
#include "ProductTexts.h"
#include "Registry_win32.h"

namespace {

// What an entry's failure code means, for the log.
const char* FailureText(TExtractResult result) {
    // Any code not listed, including unknown ones, gets the general text.
    switch (result) {
        case ResultBadChecksum:
            return "its data does not match its checksum";
        case ResultCannotWrite:
            return "the file cannot be created or put in place";
        case ResultWriteFailed:
            return "writing it failed (is the disk full?)";
        default:
            return "extraction failed";
    }
}

}  // namespace

TLogOpening OpenSetupLog(TLogFile& log, const std::string& requested) {
    return OpenRunLog(log, requested, DefaultLogName, PreviousLogName, SetupLogHeader);
}

void TEntryLog::Entry(const TEntryOutcome& entry) {
    // Checked in this order: a kept file counts as kept whatever its Result; an Ok result is then
    // either waiting for the restart or installed; any other result is a failure.
    if (entry.Kept) {
        ++FKeptCount;
        FLog.Line({"File ", entry.Path,
                   ": a same or newer file is there; overwrite? answered No, the file is kept"});
    } else if (entry.Result == ResultOk && entry.AtRestart) {
        FLog.Line({"File ", entry.Path, ": in use; the new file waits beside it"});
    } else if (entry.Result == ResultOk) {
        FLog.Line({"File ", entry.Path, ": ", DecimalText(static_cast<uint32_t>(entry.Size)),
                   " bytes, installed"});
    } else {
        FFailed = true;
        // Once any entry fails with ResultWriteFailed, FDiskFull stays set for the rest of the
        // run.
        FDiskFull = FDiskFull || entry.Result == ResultWriteFailed;
        // A failed entry whose target path was never worked out is named by its entry name
        // instead.
        FLog.Line({"File ", (entry.Path.empty() ? entry.EntryName : entry.Path), ": ",
                   DecimalText(static_cast<uint32_t>(entry.Size)),
                   " bytes, FAILED: ", FailureText(entry.Result), " (code ",
                   DecimalText(static_cast<uint32_t>(entry.Result)), ")"});
    }
}

void TEntryLog::Answer(const std::string& entryName, bool replace) {
    FLog.Line({"File ", entryName, ": a same or newer file is there; overwrite? answered ",
               replace ? "Yes" : "No"});
}

void LogRecords(TLogFile& log, const TInstallState& state, bool written) {
    // The same three keys are named whether or not they were written; the App Paths subkey is
    // named after the screen saver file's name.
    log.Line({written ? "Records written" : "FAILED: records not all written",
              ": HKEY_LOCAL_MACHINE\\", ProductKey, ", HKEY_LOCAL_MACHINE\\", AppPathsKey, "\\",
              NameOfPath(state.ScreenSaverPath), ", HKEY_LOCAL_MACHINE\\", UninstallKey});
}

void LogRestartReplacements(TLogFile& log, const TInstallState& state) {
    for (const std::string& path : state.ReplacedAtRestart)
        log.Line({"Replaced when the computer restarts (in use now): ", path});
}

void LogCommit(TLogFile& log, bool committed) {
    log.Line({committed ? "Committed: the installation is complete"
                        : "FAILED: the record of the installation cannot be written"});
}

void LogRollback(TLogFile& log, bool complete) {
    log.Line({complete ? "Rolled back: every change of this installation has been undone"
                       : "Rolled back in part: what could not be undone yet (a file in use) is "
                         "undone when setup is next started"});
}
