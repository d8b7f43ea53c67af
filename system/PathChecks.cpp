#include "PathChecks.h"

#include <vector>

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

// The parts between separators, from `from` on; empty parts included.
std::vector<std::string> PartsOf(const std::string& path, size_t from) {
    std::vector<std::string> parts;
    std::string part;
    for (size_t i = from; i < path.size(); i++) {
        if (IsSlash(path[i])) {
            parts.push_back(part);
            part.clear();
        } else {
            part += path[i];
        }
    }
    parts.push_back(part);
    return parts;
}

// The system drops dots and blanks at the end of a name, so a part made of them alone does not
// name a folder of its own.
bool IsDotPart(const std::string& part) {
    if (part.empty() || part[0] != '.')
        return false;
    return part.find_first_not_of(". ") == std::string::npos;
}

// Parts after the root: every one a name, only the last may be empty (a closing separator).
bool NamesFollow(const std::vector<std::string>& parts, size_t first) {
    for (size_t i = first; i < parts.size(); i++) {
        if (parts[i].empty() && i + 1 != parts.size())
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
    const std::vector<std::string> parts = PartsOf(path, 2);  // server, share [, ""]
    if (parts.size() < 2 || parts.size() > 3 || parts[0].empty() || parts[1].empty())
        return false;
    return parts.size() == 2 || parts[2].empty();
}

bool IsFullPath(const std::string& path) {
    if (StartsWithDrive(path)) {
        const std::vector<std::string> parts = PartsOf(path, 3);
        // "C:\" alone gives one empty part: the root itself.
        return (parts.size() == 1 && parts[0].empty()) || NamesFollow(parts, 0);
    }
    if (!StartsWithTwoSlashes(path))
        return false;
    const std::vector<std::string> parts = PartsOf(path, 2);
    if (parts.size() < 2 || parts[0].empty() || parts[1].empty())
        return false;
    return NamesFollow(parts, 2);
}

bool HasDotPart(const std::string& path) {
    for (const std::string& part : PartsOf(path, 0)) {
        if (IsDotPart(part))
            return true;
    }
    return false;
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
    std::string trimmed = folder;
    if (trimmed.size() > 3 && trimmed.back() == '\\')
        trimmed.pop_back();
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
    std::string result = WithBackslashes(folder);
    if (result.size() > 3 && result.back() == '\\')
        result.pop_back();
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
