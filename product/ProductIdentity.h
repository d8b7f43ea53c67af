#pragma once
// Who the product is, as each of its programs names it: the maker, the product, the registry
// records that setup writes and that the uninstaller and the screen saver read back, and the
// names of the files that find each other. Each fact has its one definition here. The wizard's
// own captions and messages live with the wizard (app/ProductTexts.h); the payload's file names
// come from the payload's build (PayloadFiles.h, generated).

#include "ProductVersion.h"

// The record keys under HKEY_LOCAL_MACHINE. The product key's parents, which setup creates
// with it, are spelled by composition so that they cannot drift apart from it. The product
// key's last part is a fixed name, not the version: it stays "1.0" whatever LT_VERSION says,
// where earlier installs, the uninstaller and the saver's settings find it.
#define LT_MAKER_KEY "SOFTWARE\\Tarvik"
#define LT_PRODUCT_FAMILY_KEY LT_MAKER_KEY "\\Lunar tapestry"
#define LT_PRODUCT_KEY LT_PRODUCT_FAMILY_KEY "\\1.0"

inline constexpr char ProductKey[] = LT_PRODUCT_KEY;
// The product key's parents that setup created for it, deepest first: the uninstaller removes
// each one that is left empty.
inline constexpr const char* ProductParentKeys[] = {LT_PRODUCT_FAMILY_KEY, LT_MAKER_KEY};
// Window class of setup's host window, by which a second setup (and the uninstaller) finds a
// running one.
inline constexpr char HostWindowClass[] = "Lunar Tapestry Setup";
// Held by a running setup (wizard or silent) and by the uninstaller: one of them at a time on
// the whole computer, every session and desktop included.
inline constexpr char SetupMutexName[] = "Global\\Lunar Tapestry Setup";
// The journal of an install that has not finished (a key of its own beside the product key):
// the next start of setup or of the uninstaller undoes such an install.
inline constexpr char InstallJournalKey[] = LT_PRODUCT_FAMILY_KEY "\\Setup journal";
// The product key's values.
inline constexpr char InstallDirValue[] = "InstallDir";    // the folder as the user gave it
inline constexpr char ShellFolderValue[] = "ShellFolder";  // the Start-menu group, below Programs
inline constexpr char InstallLogValue[] = "InstallLog";    // what the install wrote (InstallLog.h)

// The Add/Remove Programs entry and what it shows.
inline constexpr char UninstallKey[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Lunar tapestry";
inline constexpr char UninstallDisplayName[] = "Lunar Tapestry screen saver";
inline constexpr char UninstallPublisher[] = "Tarvik";
inline constexpr char UninstallDisplayVersion[] = LT_VERSION_TEXT;  // LT_VERSION, CMakeLists.txt

// The screen saver's settings, per user: the product key's path under HKEY_CURRENT_USER.
inline constexpr char SaverSettingsKey[] = LT_PRODUCT_KEY;

// The uninstaller's file name, and its switch for a removal without any question or message.
inline constexpr char UninstallerName[] = "LTRemove.exe";
inline constexpr char QuietRemoveSwitch[] = "/S";
// A payload entry whose name holds this is the screen saver: it goes to the Windows folder.
inline constexpr char ScreenSaverExtension[] = ".scr";
// The time every installed file carries, as a DOS date and time read as local time: 1 October
// 1997, 01:00:00. Setup compares an existing file's time with it before replacing the file.
inline constexpr unsigned short InstallDosDate = 0x2341;
inline constexpr unsigned short InstallDosTime = 0x0800;

// The Start-menu group that setup proposes, below Programs, and the file name of the settings
// shortcut it puts there.
inline constexpr char ProposedGroup[] = "Lunar tapestry";
inline constexpr char SettingsShortcutName[] = "Lunar Tapestry Settings.Lnk";

// The hand-over of the screen saver to the Display control panel's installer: the program and
// its arguments, which the screen saver's path follows unquoted. The settings shortcut carries
// the same command, and the shortcut's description.
inline constexpr char ScreenSaverInstallerProgram[] = "rundll32.exe";
inline constexpr char ScreenSaverInstallerArguments[] = "desk.cpl,InstallScreenSaver ";
inline constexpr char SettingsShortcutDescription[] = "Lunar Tapestry Settings";
