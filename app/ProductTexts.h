#pragma once
// The setup program's own texts and names: captions, messages, the launch command and the folder
// proposals. Each has its one definition here; the code that shows or writes it names it. (The
// dialog templates carry their own texts in resources/Setup.rc, where the resource compiler reads
// them; the product's keys and file names, which the other programs share, are in
// ProductIdentity.h.)

#include "ProductIdentity.h"

// Captions.
inline constexpr char WizardCaption[] = "Lunar Tapestry installation";
inline constexpr char SetupCaption[] =
    "Lunar Tapestry Setup";  // the wizard's questions and warnings
inline constexpr char ErrorCaption[] = "Lunar Tapestry Setup Error";
inline constexpr char PreviousInstallCaption[] = "Lunar tapestry";
// The overwrite question's caption is this prefix followed by the entry's file name.
inline constexpr char OverwriteCaptionPrefix[] = "creating: ";

// The first line of setup's log; a file that begins otherwise is not a log of setup's. (The logs
// of earlier versions, "Lunar Tapestry Setup, silent installation", begin with it too.)
inline constexpr char SetupLogHeader[] = "Lunar Tapestry Setup";
// The log of every run without /LOG=, in the user's temporary folder, and the previous run's.
inline constexpr char DefaultLogName[] = "Lunar Tapestry Setup.log";
inline constexpr char PreviousLogName[] = "Lunar Tapestry Setup.old.log";

// Messages.
inline constexpr char UnfinishedInstallUndone[] =
    "The previous installation of Lunar Tapestry did not finish. The changes it made have been "
    "undone.";
inline constexpr char UnfinishedInstallKept[] =
    "The previous installation of Lunar Tapestry did not finish, and some of its changes cannot "
    "be undone now (a file is in use). Setup will undo them when it is next started.";
inline constexpr char PreviousInstallWarning[] =
    "Warning: Lunar Tapestry is already installed to this computer. "
    "It is strongly recommended to uninstall previous version"
    " before you continue. Are you sure you want to continue?";
// Followed by the files, one a line.
inline constexpr char ReplacedAtRestartText[] =
    "Lunar Tapestry is installed. These files are in use; they will be replaced when the "
    "computer restarts:";
inline constexpr char ExitQuestion[] = "Are you sure you want to exit?";
inline constexpr char DamagedPackage[] =
    "The installation package is damaged. Please obtain a new copy of the setup program.";
inline constexpr char RootFolderRefused[] =
    "Installation to the root folder is not a good idea. Please select another path.";
inline constexpr char EmptyFolderRefused[] =
    "Please type the folder to install Lunar Tapestry into, or select it with the Browse button.";
inline constexpr char FolderNotFullPath[] =
    "Please type the full path of the folder: a drive letter, a colon and a backslash followed "
    "by the folder names (such as C:\\Games\\Lunar tapestry), or a network folder "
    "(\\\\server\\share\\folder).";
inline constexpr char FolderDotPart[] =
    "The folder path must not contain \".\" or \"..\" parts. Please type the full path of the "
    "folder.";
inline constexpr char FolderBadCharacter[] =
    "A folder name cannot contain any of these characters: < > : \" | ? * . Please type another "
    "path.";
inline constexpr char FolderNameEnd[] =
    "A folder name cannot end in a dot or a blank. Please type another path.";
inline constexpr char FolderDeviceName[] =
    "A folder name cannot be the name of a device (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to "
    "LPT9), with or without an extension. Please type another path.";
inline constexpr char FolderEmptyPart[] =
    "A folder name cannot be empty: the path must not contain two backslashes in a row. Please "
    "type another path.";
inline constexpr char GroupEmpty[] =
    "Please type the name of the program group, or select the check box if you do not want "
    "shortcuts.";
inline constexpr char GroupNotBelowPrograms[] =
    "The program group must be a folder in the Programs menu of the Start button. Please type "
    "its name (such as Lunar tapestry or Games\\Lunar tapestry), without a drive, a leading "
    "backslash or \".\" and \"..\" parts.";
// Followed by the number of characters allowed and FolderTooLongEnd.
inline constexpr char FolderTooLongStart[] =
    "The folder path is too long. Please select a path of at most ";
inline constexpr char FolderTooLongEnd[] = " characters.";
inline constexpr char NotOnFixedDisk[] =
    "Warning: Folder path is not on local fixed disk. Setup may fail. Do you wish to continue?";
inline constexpr char FolderBrowseTitle[] = "Select folder for Lunar Tapestry files";
inline constexpr char GroupBrowseTitle[] = "Select Program Group for Lunar Tapestry";
inline constexpr char FolderFailedText[] =
    "Can't create specified folder. Please check your choice and try again.";
inline constexpr char FilesFailedText[] =
    "Warning: Error(s) encountered while creating files. Some of Lunar Tapestry elements will "
    "not work properly.";
inline constexpr char OverwriteQuestion[] =
    "The same or newer file exists. Do you wish to overwrite it and following files?";
inline constexpr char ShortcutsStatus[] = "Shortcuts...";
inline constexpr char FinishedStatus[] = "Finished.";
inline constexpr char FinishButtonText[] = "Close";

// Folders: the proposals before the user chooses, and what a browsed folder gets appended.
inline constexpr char InitialTargetFolder[] = "C:\\Program Files\\Tarvik";
inline constexpr char InitialGroupFolder[] = "Programs";
inline constexpr char ProductFolderSuffix[] = "\\Lunar tapestry";
