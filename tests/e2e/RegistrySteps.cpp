/*
 * Registry steps for the test driver: each handler takes its arguments through Field, reads or
 * changes a key or value under HKLM or HKCU, and calls Fail when what it finds differs from what
 * the step expects. SplitKeyPath turns a written path into a root handle and a subkey, and
 * "(default)" names a key's unnamed value. The restart steps read PendingFileRenameOperations
 * under the Session Manager key as source and target pairs. They either check those pairs or carry
 * them out and delete the value, standing in for the system's next start. AddRegistrySteps
 * registers all nine handlers under their step names.
 */
#include "RegistrySteps.h"

#include <vector>

#include "ScopedKey_win32.h"
#include "WindowProbe.h"

namespace {

// A root handle and the rest of a written path after its first backslash.
struct TKeyPath {
    HKEY Root;
    std::string SubKey;
};

// Splits at the first backslash, so "HKLM\Software\X" gives HKEY_LOCAL_MACHINE and "Software\X". A
// bare "HKLM" with no backslash fails, and so does any root other than exactly "HKLM" or "HKCU",
// since the root name is compared case-sensitively.
TKeyPath SplitKeyPath(const std::string& path) {
    const size_t slash = path.find('\\');
    const std::string root = path.substr(0, slash);
    HKEY rootKey = root == "HKLM"   ? HKEY_LOCAL_MACHINE
                   : root == "HKCU" ? HKEY_CURRENT_USER
                                    : nullptr;
    if (!rootKey || slash == std::string::npos)
        Fail("a registry key is written HKLM\\... or HKCU\\..., not " + Quoted(path));
    return {rootKey, path.substr(slash + 1)};
}

// The empty name makes the Registry functions address the key's unnamed default value.
std::string ValueName(const std::string& field) {
    return field == "(default)" ? "" : field;
}

struct TTypeName {
    DWORD Type;
    const char* Name;
};
// These names both print a type and are compared with a step's expected type text. An unlisted
// type prints as "type N" and so never matches a listed name.
const TTypeName TypeNames[] = {
    {REG_SZ, "REG_SZ"},       {REG_EXPAND_SZ, "REG_EXPAND_SZ"}, {REG_BINARY, "REG_BINARY"},
    {REG_DWORD, "REG_DWORD"}, {REG_MULTI_SZ, "REG_MULTI_SZ"},   {REG_NONE, "REG_NONE"}};

std::string TypeName(DWORD type) {
    for (const TTypeName& known : TypeNames)
        if (known.Type == type)
            return known.Name;
    return "type " + std::to_string(type);
}

// Opens the key for reading; false when it does not exist.
bool OpenForReading(const std::string& path, TScopedKey& key) {
    // A malformed path fails through SplitKeyPath rather than returning false. Any failure of the
    // open, not only absence, gives false.
    const TKeyPath where = SplitKeyPath(path);
    return RegOpenKeyExA(where.Root, where.SubKey.c_str(), 0, KEY_READ, key.Receive()) ==
           ERROR_SUCCESS;
}

// Opens the key if it exists, or creates it along with any missing keys above it, with full
// access. The handle is held by the caller's TScopedKey.
void CreateKey(const std::string& path, TScopedKey& key) {
    const TKeyPath where = SplitKeyPath(path);
    if (RegCreateKeyExA(where.Root, where.SubKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        key.Receive(), nullptr) != ERROR_SUCCESS)
        Fail("cannot create " + Quoted(path));
}

// set-registry-key | KEY: makes sure the key exists; the handle closes when key leaves scope.
void SetRegistryKey(const TStep& step) {
    TScopedKey key;
    CreateKey(Field(step, 0), key);
}

// set-registry-value | KEY | NAME | REG_SZ | DATA: creates the key when needed and writes one
// string value.
void SetRegistryValue(const TStep& step) {
    const std::string& type = Field(step, 2);
    if (type != "REG_SZ")
        Fail("set-registry-value writes REG_SZ values only, not " + Quoted(type));
    const std::string& data = Field(step, 3);
    TScopedKey key;
    CreateKey(Field(step, 0), key);
    // The size counts the terminating zero, so "abc" is stored as 4 bytes.
    if (RegSetValueExA(key.Get(), ValueName(Field(step, 1)).c_str(), 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(data.c_str()),
                       static_cast<DWORD>(data.size() + 1)) != ERROR_SUCCESS)
        Fail("cannot write the value " + Quoted(Field(step, 1)));
}

// expect-registry-key | KEY [| class | CLASS]: the key must exist, and when a class is given it
// must match exactly.
void ExpectRegistryKey(const TStep& step) {
    const std::string& path = Field(step, 0);
    TScopedKey key;
    if (!OpenForReading(path, key))
        Fail("the key " + Quoted(path) + " does not exist");
    if (step.Fields.size() < 2)
        return;
    if (Field(step, 1) != "class")
        Fail("expect-registry-key checks a class, not " + Quoted(Field(step, 1)));
    const std::string& expected = Field(step, 2);
    char keyClass[256] = {};
    // Passed in characters; a class that does not fit the 256 zeroed characters makes the query
    // fail.
    DWORD length = sizeof(keyClass);
    if (RegQueryInfoKeyA(key.Get(), keyClass, &length, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        Fail("cannot read the class of " + Quoted(path));
    if (expected != keyClass)
        Fail("the key " + Quoted(path) + " has the class " + Quoted(keyClass) + ", not " +
             Quoted(expected));
}

// expect-registry-value | KEY | NAME | TYPE | TEXT: the type is compared by name first, and only
// string types are then compared by content.
void ExpectRegistryValue(const TStep& step) {
    const std::string& path = Field(step, 0);
    const std::string& name = Field(step, 1);
    const std::string& expectedType = Field(step, 2);
    const std::string& expected = Field(step, 3);
    TScopedKey key;
    if (!OpenForReading(path, key))
        Fail("the key " + Quoted(path) + " does not exist");
    DWORD type = 0, size = 0;
    // This first query passes no buffer, only to learn the size the second query needs.
    if (RegQueryValueExA(key.Get(), ValueName(name).c_str(), nullptr, &type, nullptr, &size) !=
        ERROR_SUCCESS)
        Fail("the key " + Quoted(path) + " has no value " + Quoted(name));
    std::vector<char> data(size);
    if (RegQueryValueExA(key.Get(), ValueName(name).c_str(), nullptr, &type,
                         reinterpret_cast<BYTE*>(data.data()), &size) != ERROR_SUCCESS)
        Fail("cannot read the value " + Quoted(name) + " of " + Quoted(path));
    // Keeps only the bytes the second query reports, in case the value shrank between the two
    // reads.
    data.resize(size);
    if (TypeName(type) != expectedType)
        Fail("the value " + Quoted(name) + " of " + Quoted(path) + " is of " + TypeName(type) +
             ", not " + expectedType);
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        Fail("expect-registry-value compares string values only");
    // Written with its terminating zero, as the string types require.
    const std::string seen(data.begin(), data.end());
    // With expected "abc", the stored value must be the 4 bytes a, b, c, 0; a 3-byte "abc" with no
    // zero fails.
    const std::string wanted = expected + '\0';
    if (seen != wanted) {
        // The message trims one trailing zero for display, says so when none is there, and gives
        // both byte counts.
        const bool terminated = !seen.empty() && seen.back() == '\0';
        Fail("the value " + Quoted(name) + " of " + Quoted(path) + " holds " +
             Quoted(terminated ? seen.substr(0, seen.size() - 1) : seen) +
             (terminated ? "" : " without a terminating zero") + " (" +
             std::to_string(seen.size()) + " bytes), not " + Quoted(expected) + " (" +
             std::to_string(wanted.size()) + " bytes)");
    }
}

// expect-no-registry-value | KEY | NAME: a missing key counts as having no such value and passes.
void ExpectNoRegistryValue(const TStep& step) {
    const std::string& path = Field(step, 0);
    const std::string& name = Field(step, 1);
    TScopedKey key;
    if (!OpenForReading(path, key))
        return;
    DWORD type = 0;
    if (RegQueryValueExA(key.Get(), ValueName(name).c_str(), nullptr, &type, nullptr, nullptr) ==
        ERROR_SUCCESS)
        Fail("the key " + Quoted(path) + " has a value " + Quoted(name) + " of " + TypeName(type));
}

// expect-no-registry-key | KEY: passes whenever the key cannot be opened.
void ExpectNoRegistryKey(const TStep& step) {
    const std::string& path = Field(step, 0);
    TScopedKey key;
    if (OpenForReading(path, key))
        Fail("the key " + Quoted(path) + " exists");
}

constexpr char SessionManagerKey[] = "HKLM\\SYSTEM\\CurrentControlSet\\Control\\Session Manager";

// The renames the system makes at its next start ("PendingFileRenameOperations"), as pairs of
// paths with the NT prefix "\??\" (and a target's "!" for a replacing rename) taken off; an
// empty target deletes the source.
std::vector<std::pair<std::string, std::string>> PendingRenames() {
    std::vector<std::pair<std::string, std::string>> pairs;
    TScopedKey key;
    if (!OpenForReading(SessionManagerKey, key))
        return pairs;
    DWORD type = 0, size = 0;
    if (RegQueryValueExA(key.Get(), "PendingFileRenameOperations", nullptr, &type, nullptr,
                         &size) != ERROR_SUCCESS)
        return pairs;
    if (type != REG_MULTI_SZ)
        Fail("PendingFileRenameOperations is of " + TypeName(type) + ", not REG_MULTI_SZ");
    // Two extra zero bytes ensure the scan below meets a zero even if the stored list lacks its
    // final terminators.
    std::vector<char> data(size + 2, '\0');
    RegQueryValueExA(key.Get(), "PendingFileRenameOperations", nullptr, &type,
                     reinterpret_cast<BYTE*>(data.data()), &size);
    auto plain = [](std::string path) {
        if (!path.empty() && path[0] == '!')
            path.erase(0, 1);
        if (path.compare(0, 4, "\\??\\") == 0)
            path.erase(0, 4);
        return path;
    };
    // Stops at the end of the data or at the empty string that closes the list. The strings
    // alternate source and target, and a source with nothing after it gets an empty target, which
    // means delete.
    for (size_t at = 0; at < size && data[at] != '\0';) {
        const std::string source = data.data() + at;
        at += source.size() + 1;
        const std::string target = at < size ? data.data() + at : "";
        at += target.size() + 1;
        pairs.emplace_back(plain(source), plain(target));
    }
    return pairs;
}

// expect-restart-rename | TARGET
//     exactly one rename at the next start puts a file at TARGET, and the file it moves there
//     exists (the restart step then shows what it holds)
void ExpectRestartRename(const TStep& step) {
    const std::string& target = Field(step, 0);
    std::string source;
    std::string listed;
    // Every pair is collected so that a failure message can show the whole list.
    for (const auto& pair : PendingRenames()) {
        listed += " " + Quoted(pair.first) + " -> " + Quoted(pair.second);
        // Compared without regard to case, as Windows compares paths.
        if (lstrcmpiA(pair.second.c_str(), target.c_str()) != 0)
            continue;
        if (!source.empty())
            Fail("more than one rename at restart puts a file at " + Quoted(target) + ":" + listed);
        source = pair.first;
    }
    if (source.empty())
        Fail("no rename at restart puts a file at " + Quoted(target) +
             "; the list:" + (listed.empty() ? " empty" : listed));
    // The source must still exist, or the rename at restart would have nothing to move.
    if (GetFileAttributesA(source.c_str()) == INVALID_FILE_ATTRIBUTES)
        Fail("the file that waits to replace " + Quoted(target) + ", " + Quoted(source) +
             ", does not exist");
}

// expect-no-restart-rename   (nothing is renamed or deleted at the next start)
void ExpectNoRestartRename(const TStep&) {
    std::string listed;
    // Any pair at all, a deletion included, makes the step fail and is listed in the message.
    for (const auto& pair : PendingRenames())
        listed += " " + Quoted(pair.first) + " -> " + Quoted(pair.second);
    if (!listed.empty())
        Fail("renames wait for the next start:" + listed);
}

// restart   (the system's next start, as far as files go: the renames it lists are made, in
//            order, and the list is emptied)
void Restart(const TStep&) {
    // Carried out in listed order. A failing rename stops the step before the value is deleted, so
    // the list stays as it was.
    for (const auto& pair : PendingRenames()) {
        const bool done = pair.second.empty() ? DeleteFileA(pair.first.c_str()) != FALSE
                                              : MoveFileExA(pair.first.c_str(), pair.second.c_str(),
                                                            MOVEFILE_REPLACE_EXISTING) != FALSE;
        if (!done)
            Fail("the restart cannot rename " + Quoted(pair.first) + " to " + Quoted(pair.second) +
                 " (error " + std::to_string(GetLastError()) + ")");
    }
    // The list is emptied only if the key opens for writing, and a failed deletion goes
    // unreported.
    TScopedKey key;
    const TKeyPath where = SplitKeyPath(SessionManagerKey);
    if (RegOpenKeyExA(where.Root, where.SubKey.c_str(), 0, KEY_SET_VALUE, key.Receive()) ==
        ERROR_SUCCESS)
        RegDeleteValueA(key.Get(), "PendingFileRenameOperations");
}

}  // namespace

// Maps step names to handlers; an assignment to a name already in the table replaces its handler.
void AddRegistrySteps(TStepHandlers& handlers) {
    handlers["expect-restart-rename"] = ExpectRestartRename;
    handlers["expect-no-restart-rename"] = ExpectNoRestartRename;
    handlers["restart"] = Restart;
    handlers["set-registry-key"] = SetRegistryKey;
    handlers["set-registry-value"] = SetRegistryValue;
    handlers["expect-registry-key"] = ExpectRegistryKey;
    handlers["expect-registry-value"] = ExpectRegistryValue;
    handlers["expect-no-registry-value"] = ExpectNoRegistryValue;
    handlers["expect-no-registry-key"] = ExpectNoRegistryKey;
}
