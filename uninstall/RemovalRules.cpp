/*
 * Builds the set of folders an install may be removed from, then answers for each recorded path
 * whether it may be removed. MakeRemovalPlaces must run first: every other function reads only the
 * TRemovalPlaces it returns, and an empty folder in it matches nothing.
 */
#include "RemovalRules.h"

#include "PathChecks.h"
#include "PathNames.h"
#include "PayloadFiles.h"
#include "ProductIdentity.h"

namespace {

std::string UsableFolder(const std::string& folder) {
    const std::string normal = NormalFolder(folder);
    // Normalizes the folder and turns anything not a plain full path, or a root, into an empty
    // string, which the checks below treat as unknown.
    return IsPlainFullPath(normal) && !IsRootFolder(normal) ? normal : std::string();
}

bool IsIn(const std::string& path, const std::string& folder) {
    return !folder.empty() && IsInsideFolder(path, folder);
}

bool IsSameOrAbove(const std::string& folder, const std::string& place) {
    // True when folder is place or holds it.
    return !place.empty() && (IsSamePath(folder, place) || IsInsideFolder(place, folder));
}

bool IsInAnInstallFolder(const std::string& path, const TRemovalPlaces& places) {
    for (const std::string& place : places.InstallFolders)
        if (IsInsideFolder(path, place))
            return true;
    return false;
}

}  // namespace

TRemovalPlaces MakeRemovalPlaces(const std::string& installFolder,
                                 const TInstallLog& log,
                                 const std::string& windowsFolder,
                                 const std::string& programsFolder) {
    TRemovalPlaces places;
    places.InstallFolder = UsableFolder(installFolder);
    places.WindowsFolder = UsableFolder(windowsFolder);
    places.ProgramsFolder = UsableFolder(programsFolder);
    if (!places.InstallFolder.empty())
        places.InstallFolders.push_back(places.InstallFolder);
    // Setup puts the uninstaller into every install folder and records it there.
    for (const TLoggedFile& file : log.Files) {
        // Only well-formed recorded paths whose file name is the uninstaller's count.
        if (CheckPathNames(file.Path) != TPathProblem::None ||
            !IsSamePath(NameOfPath(file.Path), UninstallerName))
            continue;
        const std::string folder = UsableFolder(FolderOfPath(file.Path));
        // Skips duplicates and any folder that is, holds or lies below the Programs folder, or is
        // or holds the Windows folder.
        if (folder.empty() || IsInstallFolder(folder, places) ||
            IsSameOrAbove(folder, places.WindowsFolder) ||
            IsSameOrAbove(folder, places.ProgramsFolder) || IsIn(folder, places.ProgramsFolder))
            continue;
        places.InstallFolders.push_back(folder);
    }
    return places;
}

bool IsInstallFolder(const std::string& folder, const TRemovalPlaces& places) {
    for (const std::string& place : places.InstallFolders)
        if (IsSamePath(folder, place))
            return true;
    return false;
}

bool IsScreenSaverFile(const std::string& path, const TRemovalPlaces& places) {
    if (!IsPlainFullPath(path) || !IsSamePath(NameOfPath(path), ScreenSaverFileName))
        return false;
    const std::string folder = FolderOfPath(path);
    return (!places.WindowsFolder.empty() && IsSamePath(folder, places.WindowsFolder)) ||
           IsInstallFolder(folder, places);
}

bool MayRemoveFile(const std::string& path, const TRemovalPlaces& places) {
    if (IsInAnInstallFolder(path, places) || IsScreenSaverFile(path, places))
        return true;
    // Outside install folders and the screen saver, only the settings shortcut below the Programs
    // folder may go.
    return IsIn(path, places.ProgramsFolder) && IsSamePath(NameOfPath(path), SettingsShortcutName);
}

bool MayRemoveFolder(const std::string& folder, const TRemovalPlaces& places) {
    // A root is refused before any place is consulted.
    if (!IsPlainFullPath(folder) || IsRootFolder(NormalFolder(folder)))
        return false;
    for (const std::string& place : places.InstallFolders)
        if (IsSameOrAbove(folder, place))
            return true;
    return IsIn(folder, places.ProgramsFolder);
}

bool FoldersOnTheWay(const std::string& path,
                     const TRemovalPlaces& places,
                     std::vector<std::string>& folders) {
    folders.clear();
    std::string place;
    // Picks the deepest place that holds the path, so the folders listed start right below it.
    for (const std::string& folder : places.InstallFolders)
        if (IsInsideFolder(path, folder) && folder.size() > place.size())
            place = folder;
    for (const std::string* folder : {&places.WindowsFolder, &places.ProgramsFolder})
        if (IsIn(path, *folder) && folder->size() > place.size())
            place = *folder;
    if (place.empty())
        return false;
    const std::string normal = WithBackslashes(path);
    // Searching from one past the place skips the separator after it: place C:\A and path
    // C:\A\B\C\f give C:\A\B and C:\A\B\C.
    for (size_t at = normal.find('\\', place.size() + 1); at != std::string::npos;
         at = normal.find('\\', at + 1))
        folders.push_back(normal.substr(0, at));
    return true;
}

std::string GroupFolderOf(const std::string& group, const TRemovalPlaces& places) {
    if (places.ProgramsFolder.empty() || CheckGroupName(group) != TPathProblem::None)
        return "";
    // Empty when the Programs folder is unknown or the group name has a problem.
    return NormalFolder(places.ProgramsFolder + "\\" + WithBackslashes(group));
}
