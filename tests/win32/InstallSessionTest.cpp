// The install state before anything has run: every field's initial value.

#include <gtest/gtest.h>

#include "InstallSession.h"
#include "Messages.h"
#include "RunWizard.h"

namespace {

TEST(InstallSession, TextsStartWithTheirInitialValues) {
    const struct {
        const char* Name;
        const std::string& Field;
        const char* Initial;
    } texts[] = {
        {"TargetFolder", TargetFolder, "C:\\Program Files\\Tarvik"},
        {"GroupFolder", GroupFolder, "Programs"},
        {"GroupName", GroupName, "Programs"},
        {"ProgramsFolder", ProgramsFolder, ""},
        {"InstallFolder", InstallFolder, ""},
        {"ScreenSaverPath", ScreenSaverPath, ""},
        {"ShortcutFolder", ShortcutFolder, ""},
        {"ShortcutSubPath", ShortcutSubPath, ""},
    };
    for (const auto& text : texts)
        EXPECT_EQ(text.Field, text.Initial) << text.Name;
}

TEST(InstallSession, FlagsAndWorkersStartWithTheirInitialValues) {
    EXPECT_TRUE(CreateShortcuts);
    EXPECT_FALSE(LaunchSettings);
    EXPECT_FALSE(InstallFinished);
    EXPECT_EQ(OverwriteMode, TOverwriteMode::Ask);
    EXPECT_EQ(FilesWorker, nullptr);
    EXPECT_EQ(ShortcutsWorker, nullptr);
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
