#pragma once
// The journal of one install (ChangeJournal.h), kept in the registry under HKEY_LOCAL_MACHINE,
// where only administrators write: one value an entry, each flushed before the change it
// announces is made, and below it a copy of each registry key's values as they were before the
// install wrote the key. Commit marks the install complete and removes what it moved aside;
// rollback undoes the entries in reverse order, dropping each as it is undone, so that one
// interrupted can run again. A journal found at a start belongs to a run that did not finish:
// FinishUnfinishedJournal completes its commit or undoes it. One thread at a time uses a
// journal; one setup at a time runs, so nothing else writes it.

#include <windows.h>

#include <cstdint>
#include <string>

#include "ChangeJournal.h"

// Called after each entry recorded and each stage of a commit: test builds end the process
// there to prove that every moment can be recovered from. `context` is the caller's.
using TJournalStepHook = void (*)(void* context);

class TChangeJournal {
public:
    // `keyName`: the journal's key below HKEY_LOCAL_MACHINE, created with the first entry.
    explicit TChangeJournal(std::string keyName) : FKeyName(std::move(keyName)) {}
    ~TChangeJournal();
    TChangeJournal(const TChangeJournal&) = delete;  // one key handle, closed once
    TChangeJournal& operator=(const TChangeJournal&) = delete;

    void SetStepHook(TJournalStepHook hook, void* context) {
        FStepHook = hook;
        FStepContext = context;
    }

    // Records one entry durably; the first one creates the journal's key. False when it could
    // not be written: the change it announces must not be made then. Another run's journal is
    // never added to.
    bool Record(const TJournalEntry& entry);
    // Records that the registry key `keyName` (below HKEY_LOCAL_MACHINE) is about to be written:
    // its topmost missing key (K) when it does not exist, else a copy of its values (V).
    bool RecordKey(const std::string& keyName);
    // True once the first entry was recorded, until commit or rollback ends the journal.
    bool HasEntries() const { return FCount != 0; }

    // The install is complete: the commit mark, then every file moved aside is deleted, then the
    // journal. True when the mark was written (the install stands, whatever follows).
    bool Commit();
    // Undoes every entry, the last first. True when everything was undone and the journal is
    // gone; otherwise the journal keeps what could not be undone, for the next start.
    bool Rollback();

private:
    bool OpenKey();
    bool WriteEntry(const TJournalEntry& entry);
    void Close();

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
};
TJournalRecovery FinishUnfinishedJournal(const std::string& keyName);
