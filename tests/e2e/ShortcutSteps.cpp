/*
 * Checks a shortcut file field by field. The file's bytes are read whole and parsed by
 * ReadShellLink, then each stored field is compared with the step's fields, failing at the first
 * difference.
 */
#include "ShortcutSteps.h"

#include <cstdint>
#include <vector>

#include "ShellLinkReader.h"
#include "WindowProbe.h"

namespace {

std::vector<uint8_t> ReadLinkFile(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        Fail("the shortcut " + Quoted(path) + " does not exist (error " +
             std::to_string(GetLastError()) + ")");
    // An empty file skips ReadFile and reaches the parser as zero bytes.
    std::vector<uint8_t> bytes(GetFileSize(file, nullptr));
    DWORD read = 0;
    const bool complete =
        bytes.empty() ||
        (ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) &&
         read == bytes.size());
    // The handle is closed before the possible Fail, which throws.
    CloseHandle(file);
    if (!complete)
        Fail("cannot read the shortcut " + Quoted(path));
    return bytes;
}

// The comparison ignores case. For example, expected "notepad.exe" matches stored
// "C:\Windows\notepad.exe" through the tail "\notepad.exe". An expected value with any backslash
// must equal the whole stored path.
bool TargetMatches(const std::string& stored, const std::string& expected) {
    if (Lower(stored) == Lower(expected))
        return true;
    const std::string tail = "\\" + Lower(expected);
    return expected.find('\\') == std::string::npos && stored.size() > tail.size() &&
           Lower(stored).compare(stored.size() - tail.size(), tail.size(), tail) == 0;
}

// Unlike the target check, these comparisons are exact and case-sensitive. The icon index is
// compared as decimal text.
void Compare(const std::string& what, const std::string& seen, const std::string& expected) {
    if (seen != expected)
        Fail("the shortcut's " + what + " is " + Quoted(seen) + ", not " + Quoted(expected));
}

void ExpectShortcut(const TStep& step) {
    const std::string& path = Field(step, 0);
    const TShellLinkFields link = ReadShellLink(ReadLinkFile(path));
    if (!link.Valid)
        Fail(Quoted(path) + " is not a shell link that can be read");
    if (!TargetMatches(link.TargetPath, Field(step, 1)))
        Fail("the shortcut's target is " + Quoted(link.TargetPath) + ", not " +
             Quoted(Field(step, 1)));
    Compare("arguments", link.Arguments, Field(step, 2));
    Compare("description", link.Description, Field(step, 3));
    Compare("icon file", link.IconLocation, Field(step, 4));
    Compare("icon index", std::to_string(link.IconIndex), Field(step, 5));
    if (link.HasWorkingFolder)
        Fail("the shortcut names a working folder");
}

}  // namespace

void AddShortcutSteps(TStepHandlers& handlers) {
    handlers["expect-shortcut"] = ExpectShortcut;
}
