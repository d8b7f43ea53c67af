#include "PathNames.h"

#include "PlatformFile.h"

namespace {

bool IsNameSeparator(char c) {
    return c == '/' || c == ':' || c == '\\';
}

// Index of the last /, : or \ , or npos.
size_t LastNameSeparator(const std::string& path) {
    // Scans from the end, so the last separator wins: "C:dir/f" gives index 5, a folder of
    // "C:dir/" and a name of "f".
    for (size_t i = path.size(); i > 0; i--) {
        if (IsNameSeparator(path[i - 1]))
            return i - 1;
    }
    return std::string::npos;
}

}  // namespace

bool IsSlash(char c) {
    return c == '/' || c == '\\';
}

std::string FolderOfPath(const std::string& path) {
    size_t at = LastNameSeparator(path);
    return at == std::string::npos ? std::string() : path.substr(0, at + 1);
}

std::string NameOfPath(const std::string& path) {
    size_t at = LastNameSeparator(path);
    return at == std::string::npos ? path : path.substr(at + 1);
}

std::string WithoutTrailingSeparator(const std::string& path) {
    // The length test keeps a three-character root such as "C:\" whole.
    if (path.size() > 3 && IsSlash(path.back()))
        return path.substr(0, path.size() - 1);
    return path;
}

std::string ExeFolder() {
    // An empty program path yields an empty folder, so PathBesideExe then returns the bare name.
    return FolderOfPath(Platform::ProgramPath());
}

std::string PathBesideExe(const std::string& path) {
    return ExeFolder() + NameOfPath(path);
}
