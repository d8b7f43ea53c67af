// The install's journal: its entries' text form (any system), and under Wine the journal in the
// prefix's registry with real files: what a rollback puts back, what a commit removes, and what
// a start finds after a run that ended anywhere.

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include "ChangeJournal.h"
#ifdef _WIN32
#include "ChangeJournal_win32.h"
#endif
#include "support/TestFiles.h"

namespace {

TJournalEntry Entry(TJournalKind kind, const std::string& path, const std::string& aside = "") {
    TJournalEntry entry;
    entry.Kind = kind;
    entry.Path = path;
    entry.Aside = aside;
    return entry;
}

TEST(ChangeJournalTest, EveryKindSurvivesItsTextForm) {
    TJournalEntry file = Entry(TJournalKind::File, "C:\\Program Files\\Lunar tapestry\\Readme.txt");
    file.Facts.Size = 0x123456789LL;
    file.Facts.Crc = 0xDEADBEEF;
    const TJournalEntry cases[] = {
        Entry(TJournalKind::Parents, ""),
        Entry(TJournalKind::Parents, "SOFTWARE\\Tarvik"),
        Entry(TJournalKind::Folder, "C:\\Games\\LT"),
        Entry(TJournalKind::Temporary, "C:\\Games\\LT\\~lt0.tmp"),
        Entry(TJournalKind::MovedAside, "C:\\Games\\LT\\Chime.wav", "C:\\Games\\LT\\~lt0.old"),
        file,
        Entry(TJournalKind::Abandoned, "C:\\Games\\LT\\Chime.wav"),
        Entry(TJournalKind::AtRestart, "C:\\Windows\\Lunar Tapestry.scr", "C:\\Windows\\~lt0.tmp"),
        Entry(TJournalKind::Key, "SOFTWARE\\Tarvik\\Lunar tapestry\\1.0"),
        Entry(TJournalKind::KeyValues, "SOFTWARE\\Tarvik\\Lunar tapestry\\1.0",
              "Values of 00000003"),
        Entry(TJournalKind::Committed, ""),
    };
    for (const TJournalEntry& entry : cases) {
        const std::string text = FormatJournalEntry(entry);
        SCOPED_TRACE(text);
        TJournalEntry read;
        ASSERT_TRUE(ParseJournalEntry(text, read));
        EXPECT_EQ(read.Kind, entry.Kind);
        EXPECT_EQ(read.Path, entry.Path);
        EXPECT_EQ(read.Aside, entry.Aside);
        if (entry.Kind == TJournalKind::File) {
            EXPECT_EQ(read.Facts, entry.Facts);
        }
    }
}

TEST(ChangeJournalTest, TextThatIsNoEntryIsRefused) {
    const char* cases[] = {
        "",
        "Q\tC:\\x",                       // no such kind
        "D",                              // a folder without a path
        "D\t",                            // an empty path
        "DC:\\x",                         // no separator
        "D\tC:\\x\tmore",                 // a field too many
        "M\tC:\\a",                       // a move without its aside name
        "M\tC:\\a\t",                     // an empty aside name
        "F\tC:\\a\t10",                   // a file without its checksum
        "F\tC:\\a\tXYZ\t0",               // a size that is no number
        "F\tC:\\a\t1\t100000000",         // a checksum of more than 32 bits
        "F\tC:\\a\t8000000000000000\t0",  // a size past what a file can hold
        "C\textra",                       // the commit mark carries nothing
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        TJournalEntry entry;
        EXPECT_FALSE(ParseJournalEntry(text, entry));
    }
}

#ifdef _WIN32

constexpr char TestJournalKey[] = "SOFTWARE\\LtJournalTest\\Parent\\Journal";
constexpr char TestRecordKey[] = "SOFTWARE\\LtJournalTest\\Records";

LONG SetText(const char* keyName, const char* name, const std::string& text) {
    HKEY key = nullptr;
    LONG status = RegCreateKeyExA(HKEY_LOCAL_MACHINE, keyName, 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS)
        return status;
    status = RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                            static_cast<DWORD>(text.size() + 1));
    RegCloseKey(key);
    return status;
}

void DeleteTestKeys() {
    for (const char* key :
         {"SOFTWARE\\LtJournalTest\\Parent\\Journal", "SOFTWARE\\LtJournalTest\\Parent",
          "SOFTWARE\\LtJournalTest\\Records\\Sub", "SOFTWARE\\LtJournalTest\\Records",
          "SOFTWARE\\LtJournalTest"})
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, key);
}

// The key's values as NAME=TEXT; in the registry's order, each a string.
std::string ValuesOf(const char* keyName) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyName, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return "no key";
    std::string text;
    for (DWORD index = 0;; index++) {
        char name[256];
        char data[256];
        DWORD nameLength = sizeof(name);
        DWORD dataLength = sizeof(data);
        if (RegEnumValueA(key, index, name, &nameLength, nullptr, nullptr,
                          reinterpret_cast<BYTE*>(data), &dataLength) != ERROR_SUCCESS)
            break;
        text += std::string(name) + "=" + std::string(data) + ";";
    }
    RegCloseKey(key);
    return text;
}

bool KeyExists(const char* keyName) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyName, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// One of each change an install makes, recorded before it is made, as the engine does.
struct TMadeChanges {
    std::string Folder, Created, Replaced, Aside, Temporary;
};

TMadeChanges MakeChanges(TChangeJournal& journal, const TTempFolder& temp) {
    TMadeChanges made;
    made.Folder = temp.File("made");
    made.Created = made.Folder + "\\new.txt";
    made.Replaced = temp.File("old.txt");
    made.Aside = temp.File("~lt0.old");
    made.Temporary = temp.File("~lt1.tmp");

    EXPECT_TRUE(journal.Record(Entry(TJournalKind::Folder, made.Folder)));
    EXPECT_TRUE(CreateDirectoryA(made.Folder.c_str(), nullptr));
    TJournalEntry created = Entry(TJournalKind::File, made.Created);
    created.Facts.Size = 3;
    EXPECT_TRUE(WriteWholeFile(made.Created + ".src", {'n', 'e', 'w'}));
    EXPECT_TRUE(ReadFileFacts(made.Created + ".src", created.Facts));
    EXPECT_TRUE(journal.Record(created));
    EXPECT_TRUE(MoveFileExA((made.Created + ".src").c_str(), made.Created.c_str(), 0));

    EXPECT_TRUE(journal.Record(Entry(TJournalKind::MovedAside, made.Replaced, made.Aside)));
    EXPECT_TRUE(MoveFileExA(made.Replaced.c_str(), made.Aside.c_str(), 0));
    EXPECT_TRUE(WriteWholeFile(made.Replaced, {'r', 'e', 'p', 'l'}));
    TJournalEntry replaced = Entry(TJournalKind::File, made.Replaced);
    EXPECT_TRUE(ReadFileFacts(made.Replaced, replaced.Facts));
    EXPECT_TRUE(journal.Record(replaced));

    EXPECT_TRUE(journal.Record(Entry(TJournalKind::Temporary, made.Temporary)));
    EXPECT_TRUE(WriteWholeFile(made.Temporary, {'t'}));

    // A key that existed with one value, written over and added to; a key made anew.
    EXPECT_TRUE(journal.RecordKey(TestRecordKey));
    EXPECT_EQ(SetText(TestRecordKey, "Kept", "changed"), ERROR_SUCCESS);
    EXPECT_EQ(SetText(TestRecordKey, "Added", "new"), ERROR_SUCCESS);
    EXPECT_TRUE(journal.RecordKey(std::string(TestRecordKey) + "\\Sub"));
    EXPECT_EQ(SetText((std::string(TestRecordKey) + "\\Sub").c_str(), "", "sub"), ERROR_SUCCESS);
    return made;
}

class ChangeJournalRegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        DeleteTestKeys();
        ASSERT_EQ(SetText(TestRecordKey, "Kept", "before"), ERROR_SUCCESS);
        ASSERT_TRUE(WriteWholeFile(FTemp.File("old.txt"), {'o', 'l', 'd'}));
        FOldTime = WriteFileTime(FTemp.File("old.txt"));
    }
    void TearDown() override { DeleteTestKeys(); }

    void ExpectAsBefore() {
        EXPECT_FALSE(FileExists(FTemp.File("made")));
        EXPECT_EQ(ReadWholeFile(FTemp.File("old.txt")), (std::vector<uint8_t>{'o', 'l', 'd'}));
        EXPECT_EQ(WriteFileTime(FTemp.File("old.txt")), FOldTime);
        EXPECT_FALSE(FileExists(FTemp.File("~lt0.old")));
        EXPECT_FALSE(FileExists(FTemp.File("~lt1.tmp")));
        EXPECT_EQ(ValuesOf(TestRecordKey), "Kept=before;");
        EXPECT_FALSE(KeyExists("SOFTWARE\\LtJournalTest\\Records\\Sub"));
        // The journal and the parent it made for itself are gone.
        EXPECT_FALSE(KeyExists("SOFTWARE\\LtJournalTest\\Parent"));
    }

    TTempFolder FTemp;
    uint64_t FOldTime = 0;
};

TEST_F(ChangeJournalRegistryTest, RollbackPutsEverythingBack) {
    TChangeJournal journal(TestJournalKey);
    MakeChanges(journal, FTemp);
    EXPECT_TRUE(journal.HasEntries());
    EXPECT_TRUE(journal.Rollback());
    EXPECT_FALSE(journal.HasEntries());
    ExpectAsBefore();
}

TEST_F(ChangeJournalRegistryTest, AStartAfterACrashUndoesTheRunAndSaysSo) {
    {
        TChangeJournal journal(TestJournalKey);
        MakeChanges(journal, FTemp);
    }  // the process "ends" here: nothing but the journal knows what was done
    ASSERT_TRUE(KeyExists(TestJournalKey));
    // A second journal is never started over one left behind.
    TChangeJournal other(TestJournalKey);
    EXPECT_FALSE(other.Record(Entry(TJournalKind::Folder, FTemp.File("x"))));
    EXPECT_EQ(FinishUnfinishedJournal(TestJournalKey), TJournalRecovery::RolledBack);
    ExpectAsBefore();
    EXPECT_EQ(FinishUnfinishedJournal(TestJournalKey), TJournalRecovery::None);
}

TEST_F(ChangeJournalRegistryTest, CommitKeepsTheChangesAndDeletesWhatWasMovedAside) {
    TChangeJournal journal(TestJournalKey);
    const TMadeChanges made = MakeChanges(journal, FTemp);
    DeleteFileA(made.Temporary.c_str());  // put in place or removed by the run
    EXPECT_TRUE(journal.Commit());
    EXPECT_EQ(ReadWholeFile(made.Replaced), (std::vector<uint8_t>{'r', 'e', 'p', 'l'}));
    EXPECT_TRUE(FileExists(made.Created));
    EXPECT_FALSE(FileExists(made.Aside));
    EXPECT_TRUE(KeyExists("SOFTWARE\\LtJournalTest\\Records\\Sub"));
    EXPECT_FALSE(KeyExists("SOFTWARE\\LtJournalTest\\Parent"));
    // Nothing left to recover, and a rollback after the commit changes nothing.
    EXPECT_EQ(FinishUnfinishedJournal(TestJournalKey), TJournalRecovery::None);
    EXPECT_TRUE(journal.Rollback());
    EXPECT_TRUE(FileExists(made.Created));
}

TEST_F(ChangeJournalRegistryTest, ACrashAfterTheCommitMarkIsCompletedNotUndone) {
    TMadeChanges made;
    {
        TChangeJournal journal(TestJournalKey);
        made = MakeChanges(journal, FTemp);
        DeleteFileA(made.Temporary.c_str());
        EXPECT_TRUE(journal.Record(Entry(TJournalKind::Committed, "")));
    }
    EXPECT_EQ(FinishUnfinishedJournal(TestJournalKey), TJournalRecovery::Completed);
    EXPECT_EQ(ReadWholeFile(made.Replaced), (std::vector<uint8_t>{'r', 'e', 'p', 'l'}));
    EXPECT_FALSE(FileExists(made.Aside));
    EXPECT_FALSE(KeyExists(TestJournalKey));
}

TEST_F(ChangeJournalRegistryTest, AFileChangedSinceTheRunIsNotRemoved) {
    TChangeJournal journal(TestJournalKey);
    const TMadeChanges made = MakeChanges(journal, FTemp);
    ASSERT_TRUE(WriteWholeFile(made.Created, {'u', 's', 'e', 'r'}));  // the user's now
    EXPECT_TRUE(journal.Rollback());
    EXPECT_EQ(ReadWholeFile(made.Created), (std::vector<uint8_t>{'u', 's', 'e', 'r'}));
    EXPECT_TRUE(FileExists(made.Folder));  // it holds the user's file
    EXPECT_EQ(ReadWholeFile(made.Replaced), (std::vector<uint8_t>{'o', 'l', 'd'}));
    DeleteFileA(made.Created.c_str());
    RemoveDirectoryA(made.Folder.c_str());
}

TEST_F(ChangeJournalRegistryTest, WhatCannotBeUndoneNowStaysForTheNextStart) {
    TChangeJournal journal(TestJournalKey);
    const TMadeChanges made = MakeChanges(journal, FTemp);
    // The replacing file is in use: it cannot go, so the original cannot come back yet.
    HANDLE held = CreateFileA(made.Replaced.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(journal.Rollback());
    EXPECT_TRUE(KeyExists(TestJournalKey));
    EXPECT_TRUE(FileExists(made.Aside));
    CloseHandle(held);
    EXPECT_EQ(FinishUnfinishedJournal(TestJournalKey), TJournalRecovery::RolledBack);
    ExpectAsBefore();
}

TEST_F(ChangeJournalRegistryTest, APlacementAbandonedAfterTheMoveAsideLeavesTheOriginal) {
    // The original moved aside, the new file announced, its move failed, the original moved
    // back: a rollback must not take the original, even with the new file's very contents, for
    // the new file.
    const std::string target = FTemp.File("old.txt");
    const std::string aside = FTemp.File("~lt0.old");
    TChangeJournal journal(TestJournalKey);
    ASSERT_TRUE(journal.Record(Entry(TJournalKind::MovedAside, target, aside)));
    ASSERT_TRUE(MoveFileExA(target.c_str(), aside.c_str(), 0));
    TJournalEntry placed = Entry(TJournalKind::File, target);
    placed.Facts.Size = 3;
    ASSERT_TRUE(ReadFileFacts(aside, placed.Facts));  // the same bytes as the original
    ASSERT_TRUE(journal.Record(placed));
    ASSERT_TRUE(journal.Record(Entry(TJournalKind::Abandoned, target)));
    ASSERT_TRUE(MoveFileExA(aside.c_str(), target.c_str(), 0));
    EXPECT_TRUE(journal.Rollback());
    EXPECT_EQ(ReadWholeFile(target), (std::vector<uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(WriteFileTime(target), FOldTime);
}

#endif  // _WIN32

}  // namespace

#ifdef _WIN32
namespace {

// The system's renames at the next start that name `waiting` as their source ("\\??\\" and the
// path, as MoveFileEx writes it); the target of each, without its "!" and "\\??\\".
std::vector<std::string> RenamesOf(const std::string& waiting) {
    std::vector<std::string> targets;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\Session Manager", 0,
                      KEY_READ, &key) != ERROR_SUCCESS)
        return targets;
    DWORD size = 0;
    std::vector<char> data;
    if (RegQueryValueExA(key, "PendingFileRenameOperations", nullptr, nullptr, nullptr, &size) ==
        ERROR_SUCCESS) {
        data.assign(size + 2, '\0');
        RegQueryValueExA(key, "PendingFileRenameOperations", nullptr, nullptr,
                         reinterpret_cast<BYTE*>(data.data()), &size);
    }
    RegCloseKey(key);
    for (size_t at = 0; at < size && data[at] != '\0';) {
        const std::string source = data.data() + at;
        at += source.size() + 1;
        std::string target = at < size ? data.data() + at : "";
        at += target.size() + 1;
        if (lstrcmpiA(source.c_str(), ("\\??\\" + waiting).c_str()) != 0)
            continue;
        if (!target.empty() && target[0] == '!')
            target.erase(0, 1);
        if (target.compare(0, 4, "\\??\\") == 0)
            target.erase(0, 4);
        targets.push_back(target);
    }
    return targets;
}

// Takes the renames of `waiting` out of the system's list again, as the test found it.
void RemoveRenamesOf(const std::string& waiting) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\Session Manager", 0,
                      KEY_READ | KEY_WRITE, &key) != ERROR_SUCCESS)
        return;
    DWORD size = 0;
    if (RegQueryValueExA(key, "PendingFileRenameOperations", nullptr, nullptr, nullptr, &size) ==
        ERROR_SUCCESS) {
        std::vector<char> data(size + 2, '\0');
        RegQueryValueExA(key, "PendingFileRenameOperations", nullptr, nullptr,
                         reinterpret_cast<BYTE*>(data.data()), &size);
        std::string kept;
        for (size_t at = 0; at < size && data[at] != '\0';) {
            const std::string source = data.data() + at;
            at += source.size() + 1;
            const std::string target = at < size ? data.data() + at : "";
            at += target.size() + 1;
            if (lstrcmpiA(source.c_str(), ("\\??\\" + waiting).c_str()) != 0)
                kept += source + '\0' + target + '\0';
        }
        if (kept.empty()) {
            RegDeleteValueA(key, "PendingFileRenameOperations");
        } else {
            kept += '\0';
            RegSetValueExA(key, "PendingFileRenameOperations", 0, REG_MULTI_SZ,
                           reinterpret_cast<const BYTE*>(kept.data()),
                           static_cast<DWORD>(kept.size()));
        }
    }
    RegCloseKey(key);
}

// A file in use, as the engine leaves it: the new contents under a temporary name (T), and
// the replacement announced (R).
void WaitForRestart(TChangeJournal& journal,
                    const std::string& waiting,
                    const std::string& target) {
    ASSERT_TRUE(journal.Record(Entry(TJournalKind::Temporary, waiting)));
    ASSERT_TRUE(WriteWholeFile(waiting, {'n', 'e', 'w'}));
    ASSERT_TRUE(journal.Record(Entry(TJournalKind::AtRestart, target, waiting)));
}

}  // namespace

TEST_F(ChangeJournalRegistryTest, AFileInUseIsScheduledForTheRestartOnlyByTheCommit) {
    const std::string target = FTemp.File("old.txt");
    const std::string waiting = FTemp.File("~lt5.tmp");
    TChangeJournal journal(TestJournalKey);
    WaitForRestart(journal, waiting, target);
    // Until the commit, a restart must find nothing to do: the install may still be undone.
    EXPECT_TRUE(RenamesOf(waiting).empty());
    EXPECT_TRUE(journal.Commit());
    EXPECT_EQ(RenamesOf(waiting), std::vector<std::string>{target});
    EXPECT_EQ(ReadWholeFile(waiting), (std::vector<uint8_t>{'n', 'e', 'w'}));
    EXPECT_EQ(ReadWholeFile(target), (std::vector<uint8_t>{'o', 'l', 'd'}));  // until the restart
    RemoveRenamesOf(waiting);
}

TEST_F(ChangeJournalRegistryTest, ACrashAfterTheCommitMarkStillSchedulesTheRename) {
    const std::string target = FTemp.File("old.txt");
    const std::string waiting = FTemp.File("~lt6.tmp");
    {
        TChangeJournal journal(TestJournalKey);
        WaitForRestart(journal, waiting, target);
        EXPECT_TRUE(journal.Record(Entry(TJournalKind::Committed, "")));
    }  // the process "ends" before the commit's second half
    EXPECT_TRUE(RenamesOf(waiting).empty());
    EXPECT_EQ(FinishUnfinishedJournal(TestJournalKey), TJournalRecovery::Completed);
    EXPECT_EQ(RenamesOf(waiting), std::vector<std::string>{target});
    EXPECT_TRUE(FileExists(waiting));
    RemoveRenamesOf(waiting);
}

TEST_F(ChangeJournalRegistryTest, RollbackOfAFileInUseLeavesNothingForTheRestart) {
    const std::string target = FTemp.File("old.txt");
    const std::string waiting = FTemp.File("~lt7.tmp");
    {
        TChangeJournal journal(TestJournalKey);
        WaitForRestart(journal, waiting, target);
        EXPECT_TRUE(journal.Rollback());
    }
    EXPECT_TRUE(RenamesOf(waiting).empty());
    EXPECT_FALSE(FileExists(waiting));
    EXPECT_EQ(ReadWholeFile(target), (std::vector<uint8_t>{'o', 'l', 'd'}));
    EXPECT_FALSE(KeyExists(TestJournalKey));
    // The same after a crash before the commit, undone by the next start.
    {
        TChangeJournal journal(TestJournalKey);
        WaitForRestart(journal, waiting, target);
    }
    EXPECT_EQ(FinishUnfinishedJournal(TestJournalKey), TJournalRecovery::RolledBack);
    EXPECT_TRUE(RenamesOf(waiting).empty());
    EXPECT_FALSE(FileExists(waiting));
    EXPECT_EQ(ReadWholeFile(target), (std::vector<uint8_t>{'o', 'l', 'd'}));
}
#endif
