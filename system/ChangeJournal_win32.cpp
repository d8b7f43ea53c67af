#include "ChangeJournal_win32.h"

#include "DecimalText.h"
#include "FileFacts.h"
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

// The key and every key below it. True when it is gone (or never was).
bool DeleteKeyTree(HKEY parent, const std::string& name) {
    {
        TScopedKey key;
        const LONG opened = RegOpenKeyExA(parent, name.c_str(), 0, KEY_READ | KEY_WRITE, key.Receive());
        if (opened == ERROR_FILE_NOT_FOUND)
            return true;
        if (opened != ERROR_SUCCESS)
            return false;
        char child[256];
        for (;;) {
            DWORD length = sizeof(child);
            if (RegEnumKeyExA(key.Get(), 0, child, &length, nullptr, nullptr, nullptr, nullptr) !=
                ERROR_SUCCESS)
                break;
            if (!DeleteKeyTree(key.Get(), child))
                return false;
        }
    }
    const LONG deleted = RegDeleteKeyA(parent, name.c_str());
    return deleted == ERROR_SUCCESS || deleted == ERROR_FILE_NOT_FOUND;
}

// Removes the key when it holds neither values nor keys.
void DeleteKeyIfEmpty(const std::string& keyName) {
    DWORD keys = 1;
    DWORD values = 1;
    {
        TScopedKey key;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyName.c_str(), 0, KEY_READ, key.Receive()) !=
                ERROR_SUCCESS ||
            RegQueryInfoKeyA(key.Get(), nullptr, nullptr, nullptr, &keys, nullptr, nullptr,
                             &values, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            return;
    }
    if (keys == 0 && values == 0)
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, keyName.c_str());
}

// The key's values become exactly `values`. True when all were written.
bool RestoreKeyValues(const std::string& keyName, const std::vector<TRegistryValue>& values) {
    TScopedKey key;
    DWORD disposition = 0;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, keyName.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, key.Receive(), &disposition) != ERROR_SUCCESS)
        return false;
    std::vector<TRegistryValue> now;
    ReadKeyValues(keyName, now);
    bool restored = true;
    for (const TRegistryValue& value : now) {
        bool kept = false;
        for (const TRegistryValue& before : values)
            kept = kept || before.Name == value.Name;
        if (!kept && RegDeleteValueA(key.Get(), value.Name.c_str()) != ERROR_SUCCESS)
            restored = false;
    }
    for (const TRegistryValue& value : values) {
        if (RegSetValueExA(key.Get(), value.Name.c_str(), 0, value.Type,
                           reinterpret_cast<const BYTE*>(value.Data.data()),
                           static_cast<DWORD>(value.Data.size())) != ERROR_SUCCESS)
            restored = false;
    }
    return restored;
}

// Undoes one entry; true when nothing of it is left to undo.
bool UndoEntry(const TJournalEntry& entry) {
    switch (UndoActionOf(entry.Kind)) {
        case TUndoAction::Nothing:
            return true;
        case TUndoAction::RemoveFolderIfEmpty:
            // A folder that holds something now keeps it: that is not ours to remove.
            RemoveDirectoryA(entry.Path.c_str());
            return true;
        case TUndoAction::RemoveFile: {
            if (!Exists(entry.Path))
                return true;
            if (entry.Kind == TJournalKind::File) {
                // Only while it is as the run put it there.
                TFileFacts facts;
                if (!ReadFileFacts(entry.Path, facts) || facts != entry.Facts)
                    return true;
            }
            SetFileAttributesA(entry.Path.c_str(), FILE_ATTRIBUTE_NORMAL);
            return DeleteFileA(entry.Path.c_str()) != FALSE;
        }
        case TUndoAction::MoveBack:
            if (!Exists(entry.Aside))
                return true;  // never moved, or moved back already
            // What stands in its place could not be removed: the original waits beside it.
            if (Exists(entry.Path))
                return false;
            return MoveFileExA(entry.Aside.c_str(), entry.Path.c_str(), 0) != FALSE;
        case TUndoAction::DeleteKey:
            return DeleteKeyTree(HKEY_LOCAL_MACHINE, entry.Path);
        case TUndoAction::RestoreValues:
            return RestoreKeyValues(entry.Path, entry.Values);
    }
    return true;
}

std::string EntryValueName(uint32_t index) {
    // Fixed width, so that the registry's order and the journal's order agree to the eye.
    std::string name = DecimalText(index);
    return std::string(name.size() < 6 ? 6 - name.size() : 0, '0') + name;
}

// Removes the journal's key, then the parents it created for itself while they are empty.
void DropJournal(const std::string& keyName, const std::vector<TJournalEntry>& entries) {
    DeleteKeyTree(HKEY_LOCAL_MACHINE, keyName);
    std::string createdTop;
    for (const TJournalEntry& entry : entries) {
        if (entry.Kind == TJournalKind::Parents)
            createdTop = entry.Path;
    }
    if (createdTop.empty())
        return;
    for (std::string parent = ParentKey(keyName); parent.size() >= createdTop.size();
         parent = ParentKey(parent))
        DeleteKeyIfEmpty(parent);
}

// Rewrites the journal with only `entries` (what could not be undone), in their order.
void KeepOnly(const std::string& keyName, const std::vector<TJournalEntry>& entries) {
    DeleteKeyTree(HKEY_LOCAL_MACHINE, keyName);
    TScopedKey key;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, keyName.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, key.Receive(), nullptr) != ERROR_SUCCESS)
        return;
    uint32_t index = 0;
    for (const TJournalEntry& entry : entries) {
        const std::string text = FormatJournalEntry(entry);
        RegSetValueExA(key.Get(), EntryValueName(index++).c_str(), 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>(text.size() + 1));
    }
    RegFlushKey(key.Get());
}

// Undoes `entries`, the last first; true when all were undone and the journal is gone.
bool UndoAll(const std::string& keyName, const std::vector<TJournalEntry>& entries) {
    const std::vector<bool> skipped = EntriesUndoneAlready(entries);
    std::vector<TJournalEntry> left;
    for (size_t i = entries.size(); i-- > 0;) {
        if (skipped[i] || UndoEntry(entries[i]))
            continue;
        left.insert(left.begin(), entries[i]);
    }
    if (!left.empty()) {
        // The journal's own parents stay named, so that a later rollback still removes them.
        for (const TJournalEntry& entry : entries) {
            if (entry.Kind == TJournalKind::Parents)
                left.insert(left.begin(), entry);
        }
        KeepOnly(keyName, left);
        return false;
    }
    DropJournal(keyName, entries);
    return true;
}

// Deletes the files moved aside, then the journal: the second half of a commit.
void CompleteCommit(const std::string& keyName,
                    const std::vector<TJournalEntry>& entries,
                    TJournalStepHook hook,
                    void* context) {
    for (const TJournalEntry& entry : entries) {
        if (entry.Kind != TJournalKind::MovedAside || !Exists(entry.Aside))
            continue;
        SetFileAttributesA(entry.Aside.c_str(), FILE_ATTRIBUTE_NORMAL);
        // A file still in use goes when the computer restarts.
        if (!DeleteFileA(entry.Aside.c_str()))
            MoveFileExA(entry.Aside.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
        if (hook)
            hook(context);
    }
    DropJournal(keyName, entries);
    if (hook)
        hook(context);
}

}  // namespace

bool ReadKeyValues(const std::string& keyName, std::vector<TRegistryValue>& values) {
    values.clear();
    TScopedKey key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyName.c_str(), 0, KEY_READ, key.Receive()) !=
        ERROR_SUCCESS)
        return false;
    DWORD count = 0;
    DWORD longestName = 0;
    DWORD longestData = 0;
    if (RegQueryInfoKeyA(key.Get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count,
                         &longestName, &longestData, nullptr, nullptr) != ERROR_SUCCESS)
        return false;
    for (DWORD index = 0; index < count; index++) {
        std::string name(longestName + 1, '\0');
        std::string data(longestData + 1, '\0');
        DWORD nameLength = static_cast<DWORD>(name.size());
        DWORD dataLength = static_cast<DWORD>(data.size());
        DWORD type = 0;
        if (RegEnumValueA(key.Get(), index, &name[0], &nameLength, nullptr, &type,
                          reinterpret_cast<BYTE*>(&data[0]), &dataLength) != ERROR_SUCCESS)
            return false;
        TRegistryValue value;
        value.Name = name.substr(0, nameLength);
        value.Type = type;
        value.Data = data.substr(0, dataLength);
        values.push_back(value);
    }
    return true;
}

std::string TopmostMissingKey(const std::string& keyName) {
    std::string missing;
    for (std::string key = keyName; !key.empty() && !KeyExists(key); key = ParentKey(key))
        missing = key;
    return missing;
}

bool LoadJournal(const std::string& keyName, std::vector<TJournalEntry>& entries) {
    entries.clear();
    std::vector<TRegistryValue> values;
    if (!ReadKeyValues(keyName, values))
        return false;
    // Values come back in no promised order: each is put at the place its name gives.
    entries.resize(values.size());
    std::vector<bool> filled(values.size(), false);
    for (const TRegistryValue& value : values) {
        uint32_t index = 0;
        for (char c : value.Name) {
            if (c < '0' || c > '9' || index > values.size())
                return false;
            index = index * 10 + static_cast<uint32_t>(c - '0');
        }
        std::string text = value.Data;
        while (!text.empty() && text.back() == '\0')
            text.pop_back();
        if (value.Name.empty() || index >= values.size() || filled[index] ||
            !ParseJournalEntry(text, entries[index]))
            return false;
        filled[index] = true;
    }
    return true;
}

bool TChangeJournal::OpenKey() {
    if (FKey)
        return true;
    // Another run's journal is never added to: the start that found it finishes it first.
    if (KeyExists(FKeyName))
        return false;
    const std::string createdTop = TopmostMissingKey(FKeyName);
    DWORD disposition = 0;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, FKeyName.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &FKey, &disposition) != ERROR_SUCCESS) {
        FKey = nullptr;
        return false;
    }
    FCount = 0;
    // The journal's first entry names the parents it made for itself, so that its end removes
    // them again.
    TJournalEntry parents;
    parents.Kind = TJournalKind::Parents;
    parents.Path = createdTop == FKeyName ? std::string() : createdTop;
    const std::string text = FormatJournalEntry(parents);
    if (RegSetValueExA(FKey, EntryValueName(FCount).c_str(), 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>(text.size() + 1)) != ERROR_SUCCESS) {
        RegCloseKey(FKey);
        FKey = nullptr;
        return false;
    }
    FCount++;
    return true;
}

bool TChangeJournal::Record(const TJournalEntry& entry) {
    if (!OpenKey())
        return false;
    const std::string text = FormatJournalEntry(entry);
    if (RegSetValueExA(FKey, EntryValueName(FCount).c_str(), 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>(text.size() + 1)) != ERROR_SUCCESS)
        return false;
    // On disk before the change it announces is made.
    if (RegFlushKey(FKey) != ERROR_SUCCESS)
        return false;
    FCount++;
    Step();
    return true;
}

void TChangeJournal::Step() {
    if (FStepHook)
        FStepHook(FStepContext);
}

bool TChangeJournal::Commit() {
    TJournalEntry mark;
    mark.Kind = TJournalKind::Committed;
    if (FKey && !Record(mark))
        return false;
    std::vector<TJournalEntry> entries;
    if (FKey) {
        RegCloseKey(FKey);
        FKey = nullptr;
        if (LoadJournal(FKeyName, entries))
            CompleteCommit(FKeyName, entries, FStepHook, FStepContext);
    }
    FCount = 0;
    return true;
}

bool TChangeJournal::Rollback() {
    if (!FKey)
        return true;
    RegCloseKey(FKey);
    FKey = nullptr;
    FCount = 0;
    std::vector<TJournalEntry> entries;
    if (!LoadJournal(FKeyName, entries))
        return false;
    return UndoAll(FKeyName, entries);
}

TJournalRecovery FinishUnfinishedJournal(const std::string& keyName) {
    if (!KeyExists(keyName))
        return TJournalRecovery::None;
    std::vector<TJournalEntry> entries;
    if (!LoadJournal(keyName, entries))
        return TJournalRecovery::Unreadable;
    if (IsCommitted(entries)) {
        CompleteCommit(keyName, entries, nullptr, nullptr);
        return TJournalRecovery::Completed;
    }
    // A journal that never announced a change (ended right after its key was made) undoes
    // nothing: it goes as quietly as it came.
    bool changes = false;
    for (const TJournalEntry& entry : entries)
        changes = changes || entry.Kind != TJournalKind::Parents;
    if (!UndoAll(keyName, entries))
        return TJournalRecovery::Incomplete;
    return changes ? TJournalRecovery::RolledBack : TJournalRecovery::None;
}
