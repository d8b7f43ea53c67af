#pragma once
// The journal of one install: each change to the computer, recorded before it is made, so that
// a run that did not finish (cancelled, failed, or ended by a crash or a power loss) can be undone
// by its next start. This file holds the entries and their text form; ChangeJournal_win32.h keeps
// them in the registry and carries out commit and rollback. Portable; any thread.
//
// One entry a registry value, as text: a kind letter, then tab-separated fields.
//   P KEY            the topmost registry key the journal itself created to live in (may be empty)
//   D PATH           a folder about to be created
//   T PATH           a temporary file about to be created (nothing was at PATH)
//   M PATH ASIDE     the file at PATH about to be moved aside to ASIDE, in the same folder
//   F PATH SIZE CRC  a file about to be put at PATH, with these contents (hexadecimal)
//   X PATH           the file put at PATH was not put there after all: its M is undone already
//   K KEY            a registry key about to be created (it and everything below it are new)
//   V KEY VALUES     a registry key about to be written, with every value it held before
//   C                the install is committed: from here on it is completed, never undone

#include <cstdint>
#include <string>
#include <vector>

#include "FileFacts.h"

enum class TJournalKind : char {
    Parents = 'P',
    Folder = 'D',
    Temporary = 'T',
    MovedAside = 'M',
    File = 'F',
    Abandoned = 'X',
    Key = 'K',
    KeyValues = 'V',
    Committed = 'C',
};

// One registry value as it was: its name (empty: the key's default value), type and bytes.
struct TRegistryValue {
    std::string Name;
    uint32_t Type = 0;
    std::string Data;
};

struct TJournalEntry {
    TJournalKind Kind = TJournalKind::Committed;
    std::string Path;   // the file, folder or registry key (below HKEY_LOCAL_MACHINE)
    std::string Aside;  // MovedAside: where the file went
    TFileFacts Facts;   // File: what was put there
    std::vector<TRegistryValue> Values;  // KeyValues: what the key held
};

std::string FormatJournalEntry(const TJournalEntry& entry);
// False when the text is not an entry of one of the kinds above.
bool ParseJournalEntry(const std::string& text, TJournalEntry& entry);

// The entries of a journal, in the order they were made, undone in the reverse order. What
// rollback does for each, given what it finds: each step leaves things no worse when it is
// repeated, so a rollback that is itself interrupted can run again from the start.
enum class TUndoAction {
    Nothing,
    RemoveFolderIfEmpty,   // D
    RemoveFile,            // T, and F while the file is as the run put it
    MoveBack,              // M: the aside file back to its place
    DeleteKey,             // K: the key and everything below it
    RestoreValues,         // V: the key's values as they were, and only those
};
TUndoAction UndoActionOf(TJournalKind kind);

// The entries whose undoing is skipped: an F for which a later X says the file was never put
// in place (its place holds the file that was there before, moved back already). The result
// has one flag per entry.
std::vector<bool> EntriesUndoneAlready(const std::vector<TJournalEntry>& entries);

// True when the journal holds the commit mark.
bool IsCommitted(const std::vector<TJournalEntry>& entries);
