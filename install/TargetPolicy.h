#pragma once
// Where the installer puts each payload entry: the screen saver into the Windows folder, every
// other entry into the destination folder, by its file name alone; and what becomes of an
// entry whose target already holds a file of the same or a newer time. Plain functions over
// strings: the file probe and the user's answer come in through callbacks, so the whole rule
// runs (and is tested) on any system. Any thread.

#include <cstdint>
#include <string>

// The answer to the overwrite question, which stands for the rest of the run once given.
enum class TOverwriteMode {
    Ask,           // not asked yet
    OverwriteAll,  // Yes: every same-or-newer file is replaced
    SkipAll,       // No: every same-or-newer file is kept, its entry not written
};

// What lies at a target already.
enum class TExistingFile {
    None,         // nothing, or nothing that opens for reading
    Older,        // a file written before the installer's time stamp
    SameOrNewer,  // a file written at or after it
};

// Looks at the target path; `context` is the caller's.
using TExistingFileProbe = TExistingFile (*)(void* context, const std::string& target);
// Asks the user whether to overwrite, for the entry named; true for Yes.
using TOverwriteQuestion = bool (*)(void* context, const std::string& entryName);

struct TTargetRequest {
    std::string EntryName;      // as the archive names it, folders included
    std::string Folder;         // the destination folder
    std::string WindowsFolder;  // the Windows folder, or empty when it is not usable
    TExistingFileProbe Probe = nullptr;
    TOverwriteQuestion Ask = nullptr;
    void* Context = nullptr;  // handed to Probe and Ask
};

// True for the screen saver entry: its name holds ".scr".
bool IsScreenSaverEntry(const std::string& entryName);

// The target of an entry, or empty when it is not to be written: no folder to put it in, or a
// same-or-newer file there that the user chose (now or earlier in the run) to keep. Asks at
// most once per run: `mode` carries the answer from entry to entry.
std::string ChooseTarget(const TTargetRequest& request, TOverwriteMode& mode);

// The same-or-newer test: a file's last write time against the installer's time stamp, both
// in the same unit and zone.
TExistingFile CompareWithStamp(uint64_t writeTime, uint64_t stampTime);

// True when a folder that setup creates, `createdTop` (the topmost one it makes for the
// destination), needs an access list of its own: it lies outside `programFiles`, whose access
// it would not inherit. Also when the Program Files folder is not known.
bool NeedsOwnAccessList(const std::string& createdTop, const std::string& programFiles);
