/*
 * Works out the free space on the drive or network share that holds a path, and makes or removes
 * chains of nested folders. MakeFolderChain walks back from the wanted path to its deepest
 * existing entry and creates each missing component below it. When a creation fails, it hands the
 * folders it made so far to RemoveFolderChain, which deletes them deepest first and stops at the
 * part that already existed. MissingFolders lists, shallowest first, each prefix of a path that
 * does not exist yet.
 */
#include <windows.h>

#include "FreeSpace.h"
#include "Paths.h"

namespace {

bool IsDriveRoot(const std::string& path) {  // C: or C:\ (or C:/)
    return (path.size() == 2 || path.size() == 3) && path[1] == ':';
}

// The root that GetDiskFreeSpaceA wants for a network path: \\server\share\ .
std::string ShareRoot(const std::string& path) {
    // The search starts at 2 to pass the leading pair of separators; a separator right there means
    // an empty server name. For example, with "\\srv\data\x", serverEnd is 5 and shareEnd is 10,
    // so the root is "\\srv\data\".
    size_t serverEnd = path.find_first_of("\\/", 2);
    if (serverEnd == std::string::npos || serverEnd == 2)
        return std::string();
    size_t shareEnd = path.find_first_of("\\/", serverEnd + 1);
    // Two separators in a row leave the share name empty, and so there is no root. A share with
    // nothing after it (shareEnd npos) keeps the whole path as the root.
    if (shareEnd == serverEnd + 1)
        return std::string();
    std::string root = path.substr(0, shareEnd);
    return root + "\\";
}

// Kind of the entry at `path`: 0 nothing found, else its attributes with bit 31 set.
DWORD ProbeAttributes(const std::string& path) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(path.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    FindClose(search);
    // Bit 31 keeps the result nonzero even for an entry whose attributes are all zero, so 0 can
    // only mean that nothing was found.
    return found.dwFileAttributes | 0x80000000u;
}

// Called right after CreateDirectoryA failed: was it only because the folder is there?
bool IsExistingFolder(const std::string& path) {
    if (GetLastError() != ERROR_ALREADY_EXISTS)
        return false;
    // A file of that name also causes ERROR_ALREADY_EXISTS, so only a folder counts as success.
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

uint32_t DriveFreeSpace(const std::string& path) {
    // A doubled backslash anywhere but at the start makes the path unusable, and the result is 0.
    size_t doubled = path.find("\\\\");
    if (doubled != std::string::npos && doubled != 0)
        return 0;
    std::string root;
    if (doubled == 0) {
        root = ShareRoot(path);
        if (root.empty())
            return 0;
    } else if (path.find('\\') == 2 && path[1] == ':') {
        root = path.substr(0, 3);
    } else {
        char current[MAX_PATH] = {};
        if (GetCurrentDirectoryA(sizeof(current), current) == 0)
            return 0;
        root = std::string(current).substr(0, 3);
    }
    DWORD sectorsPerCluster, bytesPerSector, freeClusters, totalClusters;
    // A failed query is handed to FreeByteCount as having no counts at all.
    if (!GetDiskFreeSpaceA(root.c_str(), &sectorsPerCluster, &bytesPerSector, &freeClusters,
                           &totalClusters))
        return FreeByteCount(std::nullopt);
    return FreeByteCount(TDiskFreeCounts{sectorsPerCluster, bytesPerSector, freeClusters});
}

bool MakeFolderChain(std::string& path, std::string& existingPart) {
    // The caller's path is rewritten in place without its trailing separator, so the caller sees
    // that form afterwards.
    path = WithoutTrailingSeparator(path);
    if (path.empty())
        return true;

    std::string current = path;
    // A drive root is taken to exist without being probed.
    if (!IsDriveRoot(current)) {
        DWORD attributes;
        // Cuts one component at a time until an entry is found. For example, if only "C:\A" of
        // "C:\A\B\C" exists, it probes "C:\A\B\C", then "C:\A\B", and stops at "C:\A". If nothing
        // is left, attributes stays 0 and the whole path gets made.
        while ((attributes = ProbeAttributes(current)) == 0) {
            size_t cut = current.find_last_of("/\\");
            current = cut == std::string::npos ? std::string() : current.substr(0, cut);
            if (current.empty())
                break;
        }
        if (attributes != 0) {
            // An existing file, or a hidden or system folder, in the path is refused rather than
            // built upon.
            const bool isPlainFolder =
                (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
                !(attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
            if (!isPlainFolder)
                return false;
        }
    }

    // From here on, remainder begins with a separator (for example "\B\C"), unless nothing
    // existed; then it is the whole path.
    existingPart = current;
    std::string remainder = path.substr(current.size());
    while (!remainder.empty()) {
        size_t end = std::string::npos;
        // Starting at 1 keeps each component's leading separator, so the components join back onto
        // current unchanged: "\B", then "\C".
        for (size_t i = 1; i < remainder.size(); i++) {
            if (!IsSlash(remainder[i]))
                continue;
            if (i == 2 && remainder[1] == ':')  // keep a leading C:\ inside the first component
                continue;
            end = i;
            break;
        }
        std::string component = remainder.substr(0, end);
        std::string previous = current;
        current += component;
        remainder.erase(0, component.size());
        // A component that is only a separator (a path ending in two of them) names the folder
        // just made: that is no failure.
        if (!CreateDirectoryA(current.c_str(), nullptr) && !IsExistingFolder(current)) {
            // RemoveFolderChain takes away only the folders this call made, from the last one
            // created up to existingPart. With an empty existingPart it removes nothing.
            RemoveFolderChain(previous, existingPart);
            return false;
        }
    }
    return true;
}

std::vector<std::string> MissingFolders(const std::string& path) {
    const std::string folder = WithoutTrailingSeparator(path);
    // The first separator that ends a folder of its own: after C:\ , or after \\server\share.
    size_t from = 3;
    // For a network path, the check starts past the share, at the separator that follows it. When
    // no separator follows, nothing below the share is checked.
    if (folder.size() >= 2 && IsSlash(folder[0]) && IsSlash(folder[1])) {
        const size_t serverEnd = folder.find_first_of("/\\", 2);
        from = serverEnd == std::string::npos ? folder.size()
                                              : folder.find_first_of("/\\", serverEnd + 1);
        if (from == std::string::npos)
            from = folder.size();
    }
    std::vector<std::string> missing;
    // Running up to the size includes the whole path. For example, "C:\A\B" yields the prefixes
    // "C:\A" and "C:\A\B".
    for (size_t at = from + 1; at <= folder.size(); at++) {
        if (at < folder.size() && !IsSlash(folder[at]))
            continue;
        const std::string part = folder.substr(0, at);
        // The length test skips the drive root. The last-character test skips prefixes cut between
        // doubled separators, such as "C:\A\" in "C:\A\\B".
        if (part.size() > 3 && !IsSlash(part.back()) &&
            GetFileAttributesA(part.c_str()) == INVALID_FILE_ATTRIBUTES)
            missing.push_back(part);
    }
    return missing;
}

void RemoveFolderChain(const std::string& path, const std::string& root) {
    if (root.empty())
        return;
    // Only the part of the path after the first occurrence of root is removed. For example, with
    // "C:\A\B\C" and root "C:\A", the tail is "\B\C".
    size_t at = path.find(root);
    if (at == std::string::npos)
        return;
    std::string current = path;
    std::string tail = path.substr(at + root.size());
    while (!tail.empty()) {
        // Stops at the first folder that will not go, such as one that is not empty, and leaves
        // its parents in place.
        if (!RemoveDirectoryA(current.c_str()))
            return;
        size_t cut = tail.find_last_of("/\\");
        if (cut == std::string::npos)
            return;
        // Trims the last component off both strings. In the example, "C:\A\B\C" is removed, then
        // "C:\A\B", and the loop ends with root itself kept.
        size_t dropped = tail.size() - cut;
        tail.erase(cut);
        current.erase(current.size() - dropped);
    }
}
