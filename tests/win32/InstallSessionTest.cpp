// A new install session, before anything has run: every field's initial value; and the screen
// saver's path, which the exit road reads only once it is whole.

#include <gtest/gtest.h>

#include "InstallSession.h"
#include "Messages.h"
#include "RunWizard.h"

namespace {

TEST(InstallSession, TextsStartWithTheirInitialValues) {
    const TInstallSession session;
    const struct {
        const char* Name;
        const std::string& Field;
        const char* Initial;
    } texts[] = {
        {"TargetFolder", session.TargetFolder, "C:\\Program Files\\Tarvik"},
        {"GroupFolder", session.GroupFolder, "Programs"},
        {"GroupName", session.GroupName, "Programs"},
        {"ProgramsFolder", session.ProgramsFolder, ""},
        {"InstallFolder", session.InstallFolder, ""},
        {"ScreenSaverPath", session.ScreenSaverPath, ""},
        {"ShortcutFolder", session.ShortcutFolder, ""},
        {"ShortcutSubPath", session.ShortcutSubPath, ""},
    };
    for (const auto& text : texts)
        EXPECT_EQ(text.Field, text.Initial) << text.Name;
}

TEST(InstallSession, FlagsAndWorkersStartWithTheirInitialValues) {
    const TInstallSession session;
    EXPECT_TRUE(session.CreateShortcuts);
    EXPECT_FALSE(session.LaunchSettings);
    EXPECT_FALSE(session.InstallFinished);
    EXPECT_EQ(session.OverwriteMode, TOverwriteMode::Ask);
    EXPECT_EQ(session.FilesWorker, nullptr);
    EXPECT_EQ(session.ShortcutsWorker, nullptr);
    EXPECT_EQ(session.Licence.Data, nullptr);
    EXPECT_EQ(session.ScreenSaverPathForLaunch(), "");
}

// Two sessions in one process are two installs: nothing of one shows in the other.
TEST(InstallSession, SessionsShareNothing) {
    TInstallSession first, second;
    first.TargetFolder = "C:\\First";
    first.SetScreenSaverPath("C:\\WINDOWS\\Lunar Tapestry.scr");
    first.InstalledItems.Folders.push_back("C:\\First");
    EXPECT_EQ(first.ScreenSaverPathForLaunch(), "C:\\WINDOWS\\Lunar Tapestry.scr");
    EXPECT_EQ(second.TargetFolder, "C:\\Program Files\\Tarvik");
    EXPECT_EQ(second.ScreenSaverPathForLaunch(), "");
    EXPECT_TRUE(second.InstalledItems.Folders.empty());
}

TEST(ScreenSaverInstaller, CommandIsTheInstallerEntryFollowedByThePathUnquoted) {
    const struct {
        const char* Path;
        const char* Command;
    } cases[] = {
        {"C:\\WINDOWS\\Lunar Tapestry.scr",
         "rundll32.exe desk.cpl,InstallScreenSaver C:\\WINDOWS\\Lunar Tapestry.scr"},
        // No screen saver path: the command still ends in its blank.
        {"", "rundll32.exe desk.cpl,InstallScreenSaver "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScreenSaverInstallerCommand(c.Path), c.Command);
}

}  // namespace
