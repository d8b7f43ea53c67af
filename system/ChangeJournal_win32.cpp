#include "ChangeJournal_win32.h"

#include <vector>

#include "FileFacts.h"
#include "PathChecks.h"
#include "RestartRename_win32.h"
#include "ScopedKey_win32.h"

namespace {

bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool KeyExists(const std::string& keyName) {
    TScopedKey key;
    return RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyName.c_str(), 0, KEY_READ, key.Receive()) ==
           ERROR_SUCCESS;
}

std::string ParentKey(const std::string& keyName) {
    const size_t cut = keyName.rfind('\\');
    return cut == std::string::npos ? std::string() : keyName.substr(0, cut);
}

// The topmost key of `keyName` and its parents that does not exist; empty when it exists.
std::string TopmostMissingKey(const std::string& keyName) {
    std::string missing;
    for (std::string key = keyName; !key.empty() && !KeyExists(key); key = ParentKey(key))
        missing = key;
    return missing;
}

bool CreateKey(HKEY parent, const std::string& name, TScopedKey& key) {
    return RegCreateKeyExA(parent, name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                           KEY_ALL_ACCESS, nullptr, key.Receive(), nullptr) == ERROR_SUCCESS;
}

// The key and every key below it. True when it is gone (or never was).
bool DeleteKeyTree(HKEY parent, const std::string& name) {
    {
        TScopedKey key;
        const LONG opened =
            RegOpenKeyExA(parent, name.c_str(), 0, KEY_READ | KEY_WRITE, key.Receive());
        if (opened == ERROR_FILE_NOT_FOUND)
            return true;
        if (opened != ERROR_SUCCESS)
            return false;
        char child[256];
        for (;;) {
            DWORD length = sizeof(child);
            if (RegEnumKeyExA(key.Get(), 0, child, &length, nullptr, nullptr, nullptr, nullptr) !=
                    ERROR_SUCCESS ||
                !DeleteKeyTree(key.Get(), child))
                break;
        }
    }
    const LONG deleted = RegDeleteKeyA(parent, name.c_str());
    return deleted == ERROR_SUCCESS || deleted == ERROR_FILE_NOT_FOUND;
}

// Every value of `from` written to `to`, as it is. True when all were copied.
bool CopyValues(HKEY from, HKEY to) {
    DWORD count = 0, longestName = 0, longestData = 0;
    if (RegQueryInfoKeyA(from, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count,
                         &longestName, &longestData, nullptr, nullptr) != ERROR_SUCCESS)
        return false;
    std::vector<char> name(longestName + 1);
    std::vector<BYTE> data(longestData + 1);
    for (DWORD index = 0; index < count; index++) {
        DWORD nameLength = static_cast<DWORD>(name.size());
        DWORD dataLength = static_cast<DWORD>(data.size());
        DWORD type = 0;
        if (RegEnumValueA(from, index, name.data(), &nameLength, nullptr, &type, data.data(),
                          &dataLength) != ERROR_SUCCESS ||
            RegSetValueExA(to, name.data(), 0, type, data.data(), dataLength) != ERROR_SUCCESS)
            return false;
    }
    return true;
}

// Removes every value of the key. True when none is left.
bool ClearValues(HKEY key) {
    char name[16384];
    for (;;) {
        DWORD length = sizeof(name);
        const LONG found = RegEnumValueA(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (found == ERROR_NO_MORE_ITEMS)
            return true;
        if (found != ERROR_SUCCESS || RegDeleteValueA(key, name) != ERROR_SUCCESS)
            return false;
    }
}

// An entry's value name: its number in 8 hexadecimal digits, so that the names sort as the
// entries were made.
std::string EntryName(uint32_t index) {
    std::string name(8, '0');
    for (int digit = 7; digit >= 0; digit--, index >>= 4)
        name[digit] = "0123456789ABCDEF"[index & 0xF];
    return name;
}

// Reads the entry numbered `index`: false when there is none of that number (undone by an
// interrupted rollback, or past the last) or it cannot be read.
bool ReadEntry(HKEY journal, uint32_t index, TJournalEntry& entry) {
    char text[4096];
    DWORD size = sizeof(text) - 1;
    DWORD type = 0;
    if (RegQueryValueExA(journal, EntryName(index).c_str(), nullptr, &type,
                         reinterpret_cast<BYTE*>(text), &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return false;
    text[size] = '\0';
    return ParseJournalEntry(text, entry);
}

// One past the highest entry number, found by counting the values: entries undone by an
// interrupted rollback are gone, so the numbers may have gaps. False when a value is not an
// entry (the journal is damaged).
bool FindEntryEnd(HKEY journal, uint32_t& end) {
    DWORD count = 0;
    if (RegQueryInfoKeyA(journal, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count,
                         nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return false;
    end = 0;
    DWORD found = 0;
    for (uint32_t index = 0; found < count && index < 0x10000; index++) {
        TJournalEntry entry;
        if (ReadEntry(journal, index, entry)) {
            found++;
            end = index + 1;
        }
    }
    return found == count;
}

// Undoes one entry; true when nothing of it is left to undo.
bool UndoEntry(HKEY journal, const TJournalEntry& entry) {
    switch (entry.Kind) {
        case TJournalKind::Folder:
            // A folder that holds something now keeps it: that is not ours to remove.
            RemoveDirectoryA(entry.Path.c_str());
            return true;
        case TJournalKind::Temporary:
        case TJournalKind::File: {
            if (!Exists(entry.Path))
                return true;
            // A file put in place only while it is as the run put it there.
            TFileFacts facts;
            if (entry.Kind == TJournalKind::File &&
                (!ReadFileFacts(entry.Path, facts) || facts != entry.Facts))
                return true;
            SetFileAttributesA(entry.Path.c_str(), FILE_ATTRIBUTE_NORMAL);
            return DeleteFileA(entry.Path.c_str()) != FALSE;
        }
        case TJournalKind::MovedAside:
            if (!Exists(entry.Aside))
                return true;  // never moved, or moved back already
            // What stands in its place could not be removed: the original waits beside it.
            return !Exists(entry.Path) &&
                   MoveFileExA(entry.Aside.c_str(), entry.Path.c_str(), 0) != FALSE;
        case TJournalKind::Key:
            return DeleteKeyTree(HKEY_LOCAL_MACHINE, entry.Path);
        case TJournalKind::KeyValues: {
            TScopedKey copy, key;
            return RegOpenKeyExA(journal, entry.Aside.c_str(), 0, KEY_READ, copy.Receive()) ==
                       ERROR_SUCCESS &&
                   CreateKey(HKEY_LOCAL_MACHINE, entry.Path, key) && ClearValues(key.Get()) &&
                   CopyValues(copy.Get(), key.Get());
        }
        default:
            return true;
    }
}

// Removes the journal's key, then the parents it created for itself (its first entry names
// them) while they are empty.
void DropJournal(HKEY journal, const std::string& keyName) {
    TJournalEntry first;
    const std::string createdTop =
        ReadEntry(journal, 0, first) && first.Kind == TJournalKind::Parents ? first.Path : "";
    DeleteKeyTree(HKEY_LOCAL_MACHINE, keyName);
    for (std::string parent = ParentKey(keyName);
         !createdTop.empty() && parent.size() >= createdTop.size(); parent = ParentKey(parent)) {
        DWORD keys = 1, values = 1;
        TScopedKey key;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, parent.c_str(), 0, KEY_READ, key.Receive()) ==
                ERROR_SUCCESS &&
            RegQueryInfoKeyA(key.Get(), nullptr, nullptr, nullptr, &keys, nullptr, nullptr, &values,
                             nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
            keys == 0 && values == 0)
            RegDeleteKeyA(HKEY_LOCAL_MACHINE, parent.c_str());
    }
}

// Undoes the entries, the last first, each dropped from the journal once undone; true when all
// were undone and the journal is gone.
bool UndoAll(HKEY journal, const std::string& keyName) {
    uint32_t end = 0;
    if (!FindEntryEnd(journal, end))
        return false;
    bool complete = true;
    std::string abandoned;  // an X met: its F is skipped, its M then finds the file back home
    for (uint32_t index = end; index-- > 1;) {  // entry 0 names the journal's own parents
        TJournalEntry entry;
        if (!ReadEntry(journal, index, entry))
            continue;
        if (entry.Kind == TJournalKind::Abandoned) {
            abandoned = entry.Path;
        } else if (entry.Kind == TJournalKind::File && !abandoned.empty() &&
                   IsSamePath(entry.Path, abandoned)) {
            abandoned.clear();
        } else if (!UndoEntry(journal, entry)) {
            complete = false;
            continue;
        }
        RegDeleteValueA(journal, EntryName(index).c_str());
    }
    if (complete)
        DropJournal(journal, keyName);
    return complete;
}

// Schedules the replacements at restart and deletes the files moved aside, then the journal:
// the second half of a commit.
//
// A file in use is replaced at the next restart, and that rename is scheduled here, after the
// commit mark, never before: a rename scheduled while the install can still be undone would be
// carried out by a restart that came first (a power loss, a crash and a restart), and put the
// new file in place of the old under an install that the next start then rolls back; and a
// rollback would have to find its pair in the system's list, which other programs write too.
// So until the mark the waiting file is only a temporary, which its T entry deletes, and an R
// entry has nothing to undo. From the mark on the install stands. A commit completed twice
// (ended after a scheduling, finished by the next start) lists the pair twice, as it does the
// deletion of a file moved aside: the first rename at the restart moves the waiting file, the
// second finds no file and does nothing.
void CompleteCommit(HKEY journal,
                    const std::string& keyName,
                    TJournalStepHook hook,
                    void* context) {
    uint32_t end = 0;
    FindEntryEnd(journal, end);
    for (uint32_t index = 0; index < end; index++) {
        TJournalEntry entry;
        if (!ReadEntry(journal, index, entry))
            continue;
        if (entry.Kind == TJournalKind::AtRestart && Exists(entry.Aside)) {
            ReplaceAtRestart(entry.Aside, entry.Path);
            if (hook)
                hook(context);
            continue;
        }
        if (entry.Kind != TJournalKind::MovedAside || !Exists(entry.Aside))
            continue;
        SetFileAttributesA(entry.Aside.c_str(), FILE_ATTRIBUTE_NORMAL);
        // A file still in use goes when the computer restarts.
        if (!DeleteFileA(entry.Aside.c_str()))
            MoveFileExA(entry.Aside.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
        if (hook)
            hook(context);
    }
    DropJournal(journal, keyName);
    if (hook)
        hook(context);
}

}  // namespace
TChangeJournal::~TChangeJournal() {
    Close();
}

void TChangeJournal::Close() {
    if (FKey)
        RegCloseKey(FKey);
    FKey = nullptr;
    FCount = 0;
}

bool TChangeJournal::OpenKey() {
    if (FKey)
        return true;
    // Another run's journal is never added to: the start that found it finishes it first.
    if (KeyExists(FKeyName))
        return false;
    const std::string createdTop = TopmostMissingKey(FKeyName);
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, FKeyName.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &FKey, nullptr) != ERROR_SUCCESS) {
        FKey = nullptr;
        return false;
    }
    // The journal's first entry names the parents it made for itself, so that its end removes
    // them again.
    TJournalEntry parents;
    parents.Kind = TJournalKind::Parents;
    parents.Path = createdTop == FKeyName ? std::string() : createdTop;
    return WriteEntry(parents);
}

bool TChangeJournal::WriteEntry(const TJournalEntry& entry) {
    const std::string text = FormatJournalEntry(entry);
    if (RegSetValueExA(FKey, EntryName(FCount).c_str(), 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>(text.size() + 1)) != ERROR_SUCCESS ||
        // On disk before the change it announces is made.
        RegFlushKey(FKey) != ERROR_SUCCESS)
        return false;
    FCount++;
    return true;
}

bool TChangeJournal::Record(const TJournalEntry& entry) {
    if (!OpenKey() || !WriteEntry(entry))
        return false;
    if (FStepHook)
        FStepHook(FStepContext);
    return true;
}

bool TChangeJournal::RecordKey(const std::string& keyName) {
    if (!OpenKey())
        return false;
    TJournalEntry entry;
    entry.Path = TopmostMissingKey(keyName);
    if (!entry.Path.empty()) {
        entry.Kind = TJournalKind::Key;
        return Record(entry);
    }
    // The values as they are, copied below the journal before the entry that names the copy.
    entry.Kind = TJournalKind::KeyValues;
    entry.Path = keyName;
    entry.Aside = "Values of " + EntryName(FCount);
    TScopedKey key, copy;
    return RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyName.c_str(), 0, KEY_READ, key.Receive()) ==
               ERROR_SUCCESS &&
           CreateKey(FKey, entry.Aside, copy) && CopyValues(key.Get(), copy.Get()) &&
           RegFlushKey(copy.Get()) == ERROR_SUCCESS && Record(entry);
}

bool TChangeJournal::Commit() {
    if (!FKey)
        return true;
    TJournalEntry mark;
    mark.Kind = TJournalKind::Committed;
    if (!Record(mark))
        return false;
    CompleteCommit(FKey, FKeyName, FStepHook, FStepContext);
    Close();
    return true;
}

bool TChangeJournal::Rollback() {
    if (!FKey)
        return true;
    const bool undone = UndoAll(FKey, FKeyName);
    Close();
    return undone;
}

TJournalRecovery FinishUnfinishedJournal(const std::string& keyName) {
    TScopedKey journal;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyName.c_str(), 0, KEY_ALL_ACCESS, journal.Receive()) !=
        ERROR_SUCCESS)
        return TJournalRecovery::None;
    uint32_t end = 0;
    // A journal damaged past reading cannot be undone; kept, it would stop every install.
    if (!FindEntryEnd(journal.Get(), end)) {
        DropJournal(journal.Get(), keyName);
        return TJournalRecovery::None;
    }
    TJournalEntry last;
    if (end > 0 && ReadEntry(journal.Get(), end - 1, last) &&
        last.Kind == TJournalKind::Committed) {
        CompleteCommit(journal.Get(), keyName, nullptr, nullptr);
        return TJournalRecovery::Completed;
    }
    // A journal that never announced a change (ended right after its key was made) undoes
    // nothing: it goes as quietly as it came.
    if (!UndoAll(journal.Get(), keyName))
        return TJournalRecovery::Incomplete;
    return end > 1 ? TJournalRecovery::RolledBack : TJournalRecovery::None;
}
