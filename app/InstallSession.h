#pragma once
// The process-wide state of one run of the setup program: what the user chose on the wizard
// pages, what the workers found, and the flags by which the progress page, the workers and the
// exit road hand over to each other. One instance for the life of the process, plain globals,
// never reset. Texts are ANSI strings; flags are bool.
//
// Threads: the UI thread owns everything except OverwriteMode and ScreenSaverPath, which the
// extraction thread writes before it sends WM_EXTRACT_DONE; the UI thread reads them only while
// handling that message or later. InstallFolder, ShortcutFolder and ShortcutSubPath are written
// by a worker's construction on the UI thread, before that worker's thread starts.

#include <cstdint>
#include <string>

#include "InstallLog.h"
#include "TargetPolicy.h"

class TProcessFilesThread;
class TProcessShortsThread;

// Destination folder: the proposal of the destination page, then what the user typed or browsed.
extern std::string TargetFolder;
// Start-menu group folder (full path) that receives the shortcut.
extern std::string GroupFolder;
// The group as shown in the group page's edit box: relative to ProgramsFolder.
extern std::string GroupName;
// The Programs folder of the Start menu, looked up when the group page is created.
extern std::string ProgramsFolder;
// False while "Do not create shortcuts in Start menu" is checked.
extern bool CreateShortcuts;
// Whether the exit road starts the Display control panel's screen-saver installer.
extern bool LaunchSettings;
// Set when leaving the progress page may release the workers.
extern bool InstallFinished;
// Workers of the progress page; the latest activation's extraction worker.
extern TProcessFilesThread* FilesWorker;
extern TProcessShortsThread* ShortcutsWorker;

// The destination folder as the extraction worker created it (one trailing separator removed).
extern std::string InstallFolder;
// Answer to the overwrite question, for the rest of the run once given.
extern TOverwriteMode OverwriteMode;
// Full path of the installed screen saver file; empty when that entry was skipped. Written by
// the extraction thread through SetScreenSaverPath.
extern std::string ScreenSaverPath;
// What this run has written: each file with its size and CRC-32 as written, each folder it
// created. The workers' constructions add the folders (UI thread); the extraction thread adds
// the files it wrote before it sends WM_EXTRACT_DONE, the shortcut thread the shortcut before
// it sends WM_SHORTCUTS_DONE; the progress page records the whole after each of the two.
extern TInstallLog InstalledItems;
// Folder that receives the shortcut, and the same folder relative to the Programs folder.
extern std::string ShortcutFolder;
extern std::string ShortcutSubPath;

// The extraction thread records the screen saver's path once per run (the payload holds one
// screen saver entry, and a process runs at most one extraction thread). The exit road may run
// while a cancelled extraction is still working, so it reads through ScreenSaverPathForLaunch,
// which gives the path only once it is completely written (and empty before that). A second
// writer in one process would need a lock here.
void SetScreenSaverPath(const std::string& path);
std::string ScreenSaverPathForLaunch();
