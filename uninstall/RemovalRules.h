#pragma once
// Which paths the uninstaller may act on: the rules both removal roads apply to every path read
// back from the registry. Plain string logic over the folders an install uses (no file system
// access: the caller looks up the Windows and Programs folders and checks the links), so any
// system can test it. Paths are full paths in the system's ANSI code page; names compare
// without regard to the case of ASCII letters (system/PathChecks.h).

#include <string>
#include <vector>

#include "InstallLog.h"

// The folders that the record's paths must lie in, each empty when unknown or unusable.
struct TRemovalPlaces {
    std::string InstallFolder;  // the record's, when it is a plain full path and not a root
    // The install folder and every folder where an earlier install of this record put the
    // uninstaller (a reinstall into another folder keeps the first folder's lines).
    std::vector<std::string> InstallFolders;
    std::string WindowsFolder;
    std::string ProgramsFolder;
};

// The places of an install whose record names `installFolder` ("InstallDir", trailing separator
// removed) and `log` (empty for an install without a record). A folder that holds (or is) the
// Windows or the Programs folder is no install folder, whatever a record says.
TRemovalPlaces MakeRemovalPlaces(const std::string& installFolder,
                                 const TInstallLog& log,
                                 const std::string& windowsFolder,
                                 const std::string& programsFolder);

bool IsInstallFolder(const std::string& folder, const TRemovalPlaces& places);

// The screen saver's file name in the Windows folder or an install folder (setup puts it into
// the install folder when the Windows folder has no room).
bool IsScreenSaverFile(const std::string& path, const TRemovalPlaces& places);

// A file the record may name: in an install folder, the screen saver, or the settings shortcut
// below the Programs folder.
bool MayRemoveFile(const std::string& path, const TRemovalPlaces& places);

// A folder the record may name: an install folder or one of its parents (setup made the whole
// chain), or a group folder below the Programs folder. Never a root.
bool MayRemoveFolder(const std::string& folder, const TRemovalPlaces& places);

// The folders between the place that holds `path` and `path` itself, outermost first, that must
// be no links (junctions, symbolic links) for `path` to be what it names: each folder below the
// place. Not the place itself: an install folder may well be a volume mounted there (a link to
// the system too), and nobody but an administrator may replace it (setup protects a folder it
// makes outside Program Files). False when no place holds `path`.
bool FoldersOnTheWay(const std::string& path,
                     const TRemovalPlaces& places,
                     std::vector<std::string>& folders);

// The folder of the Start-menu group `group` (relative to the Programs folder, as the product
// key's "ShellFolder" holds it); empty when the group is no plain folder below it.
std::string GroupFolderOf(const std::string& group, const TRemovalPlaces& places);
