#pragma once
// The journal of one install (ChangeJournal.h), kept in the registry under HKEY_LOCAL_MACHINE,
// where only administrators write: one value an entry, each flushed before the change it
// announces is made. Commit marks the install complete and removes what it moved aside; rollback
// undoes the entries in reverse order. A journal found at a start belongs to a run that did not
// finish: FinishUnfinishedJournal completes its commit or undoes it. One thread at a time uses a
// journal; one setup at a time runs (its single-instance guard), so nothing else writes it.

#include <windows.h>

#include <string>
#include <vector>

#include "ChangeJournal.h"

// Called after each step of a commit and after each entry recorded: test builds end the process
// there to prove that every moment can be recovered from. `context` is the caller's.
using TJournalStepHook = void (*)(void* context);

class TChangeJournal {
public:
    // `keyName`: the journal's key below HKEY_LOCAL_MACHINE, created with the first entry.
    explicit TChangeJournal(std::string keyName) : FKeyName(std::move(keyName)) {}
    TChangeJournal(const TChangeJournal&) = delete;
    TChangeJournal& operator=(const TChangeJournal&) = delete;

    void SetStepHook(TJournalStepHook hook, void* context) {
        FStepHook = hook;
        FStepContext = context;
    }

    // Records one entry durably; the first one creates the journal's key. False when it could
    // not be written: the change it announces must not be made then.
    bool Record(const TJournalEntry& entry);
    // True once the first entry was recorded, until commit or rollback ends the journal.
    bool HasEntries() const { return FCount != 0; }

    // The install is complete: the commit mark, then every file moved aside is deleted, then the
    // journal. True when the mark was written (the install stands, whatever follows).
    bool Commit();
    // Undoes every entry, the last first. True when everything was undone and the journal is
    // gone; otherwise the journal keeps what could not be undone, for the next start.
    bool Rollback();

private:
    void Step();
    bool OpenKey();

    std::string FKeyName;
    HKEY FKey = nullptr;
    uint32_t FCount = 0;  // entries recorded
    TJournalStepHook FStepHook = nullptr;
    void* FStepContext = nullptr;
};

// What became of a journal left by an earlier run.
enum class TJournalRecovery {
    None,        // there was none
    RolledBack,  // the unfinished install was undone
    Completed,   // the install had committed: its commit was completed
    Incomplete,  // something could not be undone (a file in use): the journal stays for later
    Unreadable,  // the journal cannot be read: left as it is
};
TJournalRecovery FinishUnfinishedJournal(const std::string& keyName);

// The entries of the journal at `keyName`, in order; false when there is none or one cannot be
// read.
bool LoadJournal(const std::string& keyName, std::vector<TJournalEntry>& entries);

// A registry key's values as they are now; false when the key does not exist.
bool ReadKeyValues(const std::string& keyName, std::vector<TRegistryValue>& values);
// The topmost key of `keyName` and its parents that does not exist, or empty when it exists.
std::string TopmostMissingKey(const std::string& keyName);
