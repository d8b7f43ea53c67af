#pragma once
// What one install works on: the choices it carries out (destination, group, shortcuts) and
// what its steps found and wrote (the folder as made, the screen saver's path, the record of
// every file and folder). The wizard's session and the silent road each hold one; the install
// engine (InstallEngine.h) reads and writes it. Texts are ANSI strings.
//
// Threads: whoever runs a step owns what it writes; the wizard runs the extraction and the
// shortcut on worker threads, which finish their writes before they report to the UI thread.

#include <atomic>
#include <string>
#include <vector>

#include "InstallLog.h"
#include "Payload.h"
#include "TargetPolicy.h"

struct TInstallState {
    TInstallState() = default;
    TInstallState(const TInstallState&) = delete;  // steps and workers hold on to this one
    TInstallState& operator=(const TInstallState&) = delete;

    // Destination folder: the proposal of the destination page, then what the user typed or
    // browsed, or /D=.
    std::string TargetFolder;
    // Start-menu group folder (full path) that receives the shortcut.
    std::string GroupFolder;
    // The group as shown in the group page's edit box: relative to ProgramsFolder.
    std::string GroupName;
    // The Programs folder of the Start menu.
    std::string ProgramsFolder;
    // False while "Do not create shortcuts in Start menu" is checked (or /NOSHORTCUT).
    bool CreateShortcuts = true;

    // The destination folder as it was created (one trailing separator removed).
    std::string InstallFolder;
    // Answer to the overwrite question, for the rest of the run once given.
    TOverwriteMode OverwriteMode = TOverwriteMode::Ask;
    // Full path of the installed screen saver file; empty when that entry was skipped. Written
    // by the extraction through SetScreenSaverPath.
    std::string ScreenSaverPath;
    // What this run has written: each file with its size and CRC-32 as written, each folder it
    // created; committed as the install record.
    TInstallLog InstalledItems;
    // The files of InstalledItems that were in use: each waits beside its target under a
    // temporary name and replaces it when the computer next restarts.
    std::vector<std::string> ReplacedAtRestart;
    // Folder that receives the shortcut, and the same folder relative to the Programs folder.
    std::string ShortcutFolder;
    std::string ShortcutSubPath;
    // The archive this run installs, opened once by the entry.
    TPayload Payload;

    // The extraction records the screen saver's path once per run (the payload holds one
    // screen saver entry, and a run has one extraction at a time). The wizard's exit road may
    // run while a cancelled extraction is still working, so it reads through
    // ScreenSaverPathForLaunch, which gives the path only once it is completely written (and
    // empty before that). A second writer would need a lock here.
    void SetScreenSaverPath(const std::string& path);
    std::string ScreenSaverPathForLaunch() const;

private:
    std::atomic<bool> FScreenSaverPathWritten{false};
};
