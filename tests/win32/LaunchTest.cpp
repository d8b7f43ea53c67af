// The hand-over to the Display control panel's screen-saver installer after the wizard. The
// prefix of this test program has a stand-in desk.cpl that records the argument it was given
// and its current folder (tests/e2e/DeskCplStandIn.cpp).

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "RunWizard.h"

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The stand-in writes a whole call at once; waits until one is there (a bounded wait: the
// installer runs on its own and the setup does not wait for it).
std::string WaitForRecord(const std::string& path) {
    for (int i = 0; i < 600; ++i) {
        const std::string record = ReadFile(path);
        if (record.find("\r\nfolder=") != std::string::npos && record.back() == '\n')
            return record;
        Sleep(50);
    }
    return ReadFile(path);
}

TEST(ScreenSaverInstallerLaunch, GetsThePathAsItsArgumentAndRunsInTheWindowsFolder) {
    char windowsFolder[MAX_PATH] = {};
    ASSERT_GT(GetWindowsDirectoryA(windowsFolder, sizeof(windowsFolder)), 0u);
    // The setup's own current folder must not matter.
    ASSERT_TRUE(SetCurrentDirectoryA("C:\\users"));

    const struct {
        const char* Path;
        const char* Argument;
    } cases[] = {
        {"C:\\windows\\Lunar Tapestry.scr", "C:\\windows\\Lunar Tapestry.scr"},
        {"C:\\Program Files\\Lunar tapestry\\Lunar.scr",
         "C:\\Program Files\\Lunar tapestry\\Lunar.scr"},
        {"", ""},  // no screen saver file: the installer is still started
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("path \"") + c.Path + "\"");
        const std::string log = "C:\\launch-" + std::to_string(++number) + ".txt";
        DeleteFileA(log.c_str());
        ASSERT_TRUE(SetEnvironmentVariableA("LT_DESK_CPL_LOG", log.c_str()));

        EXPECT_TRUE(LaunchScreenSaverInstaller(c.Path));

        // The system's rundll32.exe sees the command line exactly as it always was.
        EXPECT_EQ(WaitForRecord(log), std::string("argument=") + c.Argument +
                                          "\r\nfolder=" + windowsFolder +
                                          "\r\ncommand=rundll32.exe desk.cpl,InstallScreenSaver " +
                                          c.Argument + "\r\n");
    }
}

}  // namespace
