// The uninstaller's rules for the paths it reads back from the registry: which folders are an
// install's, which files and folders a record may name, and which folders on the way to a file
// must be no links.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InstallLog.h"
#include "PayloadFiles.h"
#include "ProductIdentity.h"
#include "RemovalRules.h"

namespace {

const char Windows[] = "C:\\Windows";
const char Programs[] = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs";

TInstallLog LogNaming(const std::vector<std::string>& files) {
    TInstallLog log;
    for (const std::string& path : files)
        log.Files.push_back({path, {}});
    return log;
}

std::string Uninstaller(const std::string& folder) {
    return folder + "\\" + UninstallerName;
}

TEST(RemovalRules, InstallFoldersAreTheRecordsAndWhereItsUninstallersWere) {
    struct {
        const char* installDir;
        std::vector<std::string> recorded;
        std::vector<std::string> folders;
    } const cases[] = {
        {"C:\\Program Files\\Lunar tapestry", {}, {"C:\\Program Files\\Lunar tapestry"}},
        // A reinstall into another folder: both; each once, however written.
        {"C:\\Games\\LT",
         {Uninstaller("C:\\Program Files\\Lunar tapestry"), Uninstaller("c:/games/lt"),
          "C:\\Other\\Readme.txt"},
         {"C:\\Games\\LT", "C:\\Program Files\\Lunar tapestry"}},
        // Never a root, the Windows or Programs folder, what holds them or lies below Programs,
        // or a name the system changes.
        {"C:\\",
         {Uninstaller("C:"), Uninstaller(Windows), Uninstaller("C:\\Windows\\System32"),
          Uninstaller("C:\\ProgramData"), Uninstaller(std::string(Programs) + "\\Group"),
          Uninstaller("C:\\Games\\LT."), Uninstaller("C:\\Games\\..\\LT"), Uninstaller("LT")},
         {"C:\\Windows\\System32"}},
        {"", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.installDir);
        const TRemovalPlaces places =
            MakeRemovalPlaces(c.installDir, LogNaming(c.recorded), Windows, Programs);
        EXPECT_EQ(places.InstallFolders, c.folders);
    }
}

TEST(RemovalRules, WhatARecordMayName) {
    const TRemovalPlaces places =
        MakeRemovalPlaces("C:\\Games\\LT", LogNaming({Uninstaller("C:\\Old")}), Windows, Programs);
    const std::string saver = ScreenSaverFileName;
    const std::string shortcut = SettingsShortcutName;
    struct {
        std::string path;
        bool file, folder;
    } const cases[] = {
        // Setup makes no folder inside an install folder: the payload is flat.
        {"C:\\Games\\LT\\Readme.txt", true, false},
        {"C:\\Old\\Readme.txt", true, false},
        {"C:\\Games\\LT", false, true},
        {"C:\\Games", false, true},  // a parent setup made for the install folder
        {"C:\\Old", false, true},
        {"C:\\", false, false},
        {"C:\\Other\\Readme.txt", false, false},
        {"C:\\Other", false, false},
        {std::string(Windows) + "\\" + saver, true, false},
        {std::string(Windows) + "\\Readme.txt", false, false},
        {"C:\\Games\\LT\\" + saver, true, false},
        {"C:\\Other\\" + saver, false, false},
        {std::string(Programs) + "\\Lunar tapestry\\" + shortcut, true, true},
        {std::string(Programs) + "\\Lunar tapestry\\Other.lnk", false, true},
        {std::string(Programs) + "\\Lunar tapestry", false, true},
        {Programs, false, false},
        {std::string(Programs) + "\\..\\Lunar tapestry", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(MayRemoveFile(c.path, places), c.file);
        EXPECT_EQ(MayRemoveFolder(c.path, places), c.folder);
    }
}

TEST(RemovalRules, FoldersOnTheWayToAFileAreThoseBelowItsPlace) {
    const TRemovalPlaces places =
        MakeRemovalPlaces("C:\\Games\\LT", TInstallLog(), Windows, Programs);
    std::vector<std::string> folders;
    ASSERT_TRUE(FoldersOnTheWay("C:\\Games\\LT\\Sub\\Deeper\\file.txt", places, folders));
    EXPECT_EQ(folders,
              (std::vector<std::string>{"C:\\Games\\LT\\Sub", "C:\\Games\\LT\\Sub\\Deeper"}));
    ASSERT_TRUE(FoldersOnTheWay(std::string(Windows) + "\\x.scr", places, folders));
    EXPECT_TRUE(folders.empty());  // the system's folder itself is not looked at
    ASSERT_TRUE(FoldersOnTheWay(std::string(Programs) + "\\Group\\x.lnk", places, folders));
    EXPECT_EQ(folders, std::vector<std::string>{std::string(Programs) + "\\Group"});
    EXPECT_FALSE(FoldersOnTheWay("C:\\Other\\file.txt", places, folders));
}

TEST(RemovalRules, TheGroupIsAPlainFolderBelowPrograms) {
    const TRemovalPlaces places = MakeRemovalPlaces("C:\\Games\\LT", TInstallLog(), Windows, Programs);
    EXPECT_EQ(GroupFolderOf("Lunar tapestry", places), std::string(Programs) + "\\Lunar tapestry");
    EXPECT_EQ(GroupFolderOf("Tools/Lunar\\", places), std::string(Programs) + "\\Tools\\Lunar");
    for (const char* group : {"", "..\\..\\Outside", "C:\\Outside", "\\Outside", "Tools\\\\Lunar",
                              "Lunar.", "NUL", "a*b"})
        EXPECT_EQ(GroupFolderOf(group, places), "") << group;
    EXPECT_EQ(GroupFolderOf("Lunar tapestry", MakeRemovalPlaces("", TInstallLog(), Windows, "")),
              "");
}

}  // namespace
