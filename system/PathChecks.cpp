#include "PathChecks.h"

#include "PathNames.h"

namespace {

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameText(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); i++) {
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    }
    return true;
}

bool IsDriveLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool StartsWithDrive(const std::string& path) {  // C:\ (either slash)
    return path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == ':' && IsSlash(path[2]);
}

bool StartsWithTwoSlashes(const std::string& path) {
    return path.size() >= 2 && IsSlash(path[0]) && IsSlash(path[1]);
}

// Where the part that begins at `start` ends: at the next separator, or at the end.
size_t PartEnd(const std::string& path, size_t start) {
    while (start < path.size() && !IsSlash(path[start]))
        start++;
    return start;
}

// After the two separators of \\server\share: where the share's name ends, or npos when the
// server or the share has no name.
size_t ShareEnd(const std::string& path) {
    const size_t serverEnd = PartEnd(path, 2);
    if (serverEnd == 2 || serverEnd == path.size())
        return std::string::npos;
    const size_t shareEnd = PartEnd(path, serverEnd + 1);
    return shareEnd == serverEnd + 1 ? std::string::npos : shareEnd;
}

// A part made of dots and blanks alone, first a dot: the system drops dots and blanks at the
// end of a name, so it is "." (this folder) or ".." (the parent), not a folder of its own.
bool IsDotPart(const std::string& path, size_t start, size_t end) {
    if (start == end || path[start] != '.')
        return false;
    for (size_t i = start; i < end; i++) {
        if (path[i] != '.' && path[i] != ' ')
            return false;
    }
    return true;
}

// Control characters and < > : " | ? *: no file or folder name holds them.
bool IsBadCharacter(char c) {
    const unsigned char code = static_cast<unsigned char>(c);
    if (code < 32)
        return true;
    for (const char* bad = "<>:\"|?*"; *bad; bad++) {
        if (c == *bad)
            return true;
    }
    return false;
}

// The system opens a device for these names in any folder, and for any extension after them
// ("nul.txt", "COM1 .log"): it looks at the name before its first dot, without closing blanks.
bool IsDeviceName(const std::string& path, size_t start, size_t end) {
    size_t baseEnd = start;
    while (baseEnd < end && path[baseEnd] != '.')
        baseEnd++;
    while (baseEnd > start && path[baseEnd - 1] == ' ')
        baseEnd--;
    std::string base;
    for (size_t i = start; i < baseEnd; i++)
        base += LowerAscii(path[i]);
    if (base.size() == 4 && (base.compare(0, 3, "com") == 0 || base.compare(0, 3, "lpt") == 0))
        return base[3] >= '1' && base[3] <= '9';
    for (const char* device : {"con", "prn", "aux", "nul", "conin$", "conout$"}) {
        if (base == device)
            return true;
    }
    return false;
}

// What is wrong with the name from `start` to `end`, or None.
TPathProblem CheckName(const std::string& path, size_t start, size_t end) {
    if (start == end)
        return TPathProblem::EmptyPart;
    if (IsDotPart(path, start, end))
        return TPathProblem::DotPart;
    for (size_t i = start; i < end; i++) {
        if (IsBadCharacter(path[i]))
            return TPathProblem::BadCharacter;
    }
    if (path[end - 1] == '.' || path[end - 1] == ' ')
        return TPathProblem::NameEnd;
    if (IsDeviceName(path, start, end))
        return TPathProblem::DeviceName;
    return TPathProblem::None;
}

// The parts from `from` on: every one a name, only the last may be empty (a closing
// separator). A part is empty where a separator comes at its start.
bool NamesFollow(const std::string& path, size_t from) {
    for (size_t i = from; i < path.size(); i++) {
        if (IsSlash(path[i]) && (i == from || IsSlash(path[i - 1])))
            return false;
    }
    return true;
}

}  // namespace

std::string WithBackslashes(const std::string& path) {
    std::string result = path;
    for (char& c : result) {
        if (c == '/')
            c = '\\';
    }
    return result;
}

bool IsRootFolder(const std::string& path) {
    if ((path.size() == 2 || path.size() == 3) && path[1] == ':')
        return path.size() == 2 || IsSlash(path[2]);
    if (!StartsWithTwoSlashes(path))
        return false;
    // Nothing after the share's name but a single closing separator.
    const size_t shareEnd = ShareEnd(path);
    return shareEnd != std::string::npos && shareEnd + 1 >= path.size();
}

bool IsFullPath(const std::string& path) {
    if (StartsWithDrive(path))
        return NamesFollow(path, 3);  // "C:\" alone: the root itself
    if (!StartsWithTwoSlashes(path))
        return false;
    const size_t shareEnd = ShareEnd(path);
    return shareEnd != std::string::npos && NamesFollow(path, shareEnd + 1);
}

TPathProblem CheckPathNames(const std::string& path) {
    // The names begin after a drive's "C:\" or the two separators of a share.
    const size_t start = StartsWithDrive(path) ? 3 : StartsWithTwoSlashes(path) ? 2 : 0;
    size_t end = path.size();
    if (end > start + 1 && IsSlash(path[end - 1]))
        end--;  // one closing separator ends the path without starting a name
    if (start == end)
        return StartsWithDrive(path) ? TPathProblem::None : TPathProblem::EmptyPart;
    for (size_t nameStart = start;; nameStart++) {
        const size_t nameEnd = PartEnd(path, nameStart);
        const TPathProblem problem = CheckName(path, nameStart, nameEnd);
        if (problem != TPathProblem::None)
            return problem;
        if (nameEnd >= end)
            return TPathProblem::None;
        nameStart = nameEnd;
    }
}

bool IsPlainFullPath(const std::string& path) {
    return IsFullPath(path) && CheckPathNames(path) == TPathProblem::None;
}

TPathProblem CheckInstallFolder(const std::string& path, size_t maxLength) {
    if (path.empty())
        return TPathProblem::Empty;
    const std::string folder = WithBackslashes(path);
    const std::string trimmed = WithoutTrailingSeparator(folder);
    if (IsRootFolder(folder) || IsRootFolder(trimmed))
        return TPathProblem::RootFolder;
    if (!IsFullPath(folder))
        return TPathProblem::NotFullPath;
    const TPathProblem names = CheckPathNames(folder);
    if (names != TPathProblem::None)
        return names;
    if (trimmed.size() > maxLength)
        return TPathProblem::TooLong;
    return TPathProblem::None;
}

TPathProblem CheckGroupName(const std::string& group) {
    if (group.empty())
        return TPathProblem::Empty;
    // A drive ("C:", "C:\") or a leading separator names a folder anywhere; "." and ".." lead
    // out of the Programs folder.
    if (IsSlash(group[0]) || (group.size() >= 2 && group[1] == ':'))
        return TPathProblem::NotBelowFolder;
    const TPathProblem names = CheckPathNames(group);
    return names == TPathProblem::DotPart ? TPathProblem::NotBelowFolder : names;
}

std::string NormalFolder(const std::string& folder) {
    std::string result = WithoutTrailingSeparator(WithBackslashes(folder));
    if (result.size() == 2 && result[1] == ':')
        result += '\\';
    return result;
}

bool IsInsideFolder(const std::string& path, const std::string& folder) {
    std::string prefix = NormalFolder(folder);
    if (!IsPlainFullPath(path) || !IsPlainFullPath(prefix))
        return false;
    if (prefix.back() != '\\')
        prefix += '\\';
    const std::string inner = NormalFolder(path);
    return inner.size() > prefix.size() && SameText(inner.substr(0, prefix.size()), prefix);
}

std::string AsOpened(const std::string& path) {
    std::string result;
    size_t start = 0;
    for (;;) {
        const size_t end = PartEnd(path, start);
        size_t nameEnd = end;
        if (!IsDotPart(path, start, end)) {
            while (nameEnd > start && (path[nameEnd - 1] == '.' || path[nameEnd - 1] == ' '))
                nameEnd--;
        }
        result.append(path, start, nameEnd - start);
        if (end == path.size())
            return result;
        result += path[end];
        start = end + 1;
    }
}

std::string PathKey(const std::string& path) {
    std::string key = NormalFolder(path);
    for (char& c : key)
        c = LowerAscii(c);
    return key;
}

bool IsSamePath(const std::string& a, const std::string& b) {
    return PathKey(a) == PathKey(b);
}
