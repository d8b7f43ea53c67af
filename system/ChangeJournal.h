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
//   R PATH WAITING   the file at PATH is in use: the new contents wait at WAITING (its T entry
//                    came first) and replace it at the next restart, scheduled by the commit
//                    (undone: nothing; its T entry deletes the waiting file)
//   X PATH           the file put at PATH was not put there after all: its M is undone already
//   K KEY            a registry key about to be created (it and everything below it are new)
//   V KEY COPY       a registry key about to be written; its values as they were are kept in
//                    the journal's own key COPY
//   C                the install is committed: from here on it is completed, never undone

#include <cstdint>
#include <string>

#include "FileFacts.h"

enum class TJournalKind : char {
    Parents = 'P',
    Folder = 'D',
    Temporary = 'T',
    MovedAside = 'M',
    File = 'F',
    AtRestart = 'R',
    Abandoned = 'X',
    Key = 'K',
    KeyValues = 'V',
    Committed = 'C',
};

struct TJournalEntry {
    TJournalKind Kind = TJournalKind::Committed;
    std::string Path;   // the file, folder or registry key (below HKEY_LOCAL_MACHINE)
    std::string Aside;  // MovedAside: where the file went; KeyValues: the copy of the values
    TFileFacts Facts;   // File: what was put there
};

std::string FormatJournalEntry(const TJournalEntry& entry);
// False when the text is not an entry of one of the kinds above.
bool ParseJournalEntry(const std::string& text, TJournalEntry& entry);
