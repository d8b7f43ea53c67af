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

// The system drops dots and blanks at the end of a name, so a part made of them alone does not
// name a folder of its own.
bool IsDotPart(const std::string& path, size_t start, size_t end) {
    if (start == end || path[start] != '.')
        return false;
    for (size_t i = start; i < end; i++) {
        if (path[i] != '.' && path[i] != ' ')
            return false;
    }
    return true;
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

bool HasDotPart(const std::string& path) {
    for (size_t start = 0;; start++) {
        const size_t end = PartEnd(path, start);
        if (IsDotPart(path, start, end))
            return true;
        if (end == path.size())
            return false;
        start = end;
    }
}

bool HasBadCharacter(const std::string& path) {
    const size_t driveColon = StartsWithDrive(path) ? 1 : std::string::npos;
    for (size_t i = 0; i < path.size(); i++) {
        const unsigned char c = static_cast<unsigned char>(path[i]);
        if (c < 32)
            return true;
        switch (c) {
            case '<':
            case '>':
            case '"':
            case '|':
            case '?':
            case '*':
                return true;
            case ':':
                if (i != driveColon)
                    return true;
                break;
            default:
                break;
        }
    }
    return false;
}

bool IsPlainFullPath(const std::string& path) {
    return IsFullPath(path) && !HasDotPart(path) && !HasBadCharacter(path);
}

TFolderProblem CheckInstallFolder(const std::string& path, size_t maxLength) {
    if (path.empty())
        return TFolderProblem::Empty;
    const std::string folder = WithBackslashes(path);
    const std::string trimmed = WithoutTrailingSeparator(folder);
    if (IsRootFolder(folder) || IsRootFolder(trimmed))
        return TFolderProblem::RootFolder;
    if (!IsFullPath(folder))
        return TFolderProblem::NotFullPath;
    if (HasDotPart(folder))
        return TFolderProblem::DotPart;
    if (HasBadCharacter(folder))
        return TFolderProblem::BadCharacter;
    if (trimmed.size() > maxLength)
        return TFolderProblem::TooLong;
    return TFolderProblem::None;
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

bool IsSamePath(const std::string& a, const std::string& b) {
    return SameText(NormalFolder(a), NormalFolder(b));
}
