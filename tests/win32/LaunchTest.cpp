// The hand-over to the Display control panel's screen-saver installer after the wizard. The
// prefix of this test program has a stand-in desk.cpl that records the argument it was given
// and its current folder (tests/e2e/DeskCplStandIn.cpp).

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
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

// One value of the record: the text after "NAME=" up to the line's end.
std::string RecordValue(const std::string& record, const std::string& name) {
    const size_t start = record.find(name + "=");
    if (start == std::string::npos)
        return "(no " + name + ")";
    const size_t valueStart = start + name.size() + 1;
    return record.substr(valueStart, record.find("\r\n", valueStart) - valueStart);
}

// The command line without its program's name (quoted or not) and the blanks after it.
std::string ArgumentsOf(const std::string& command) {
    size_t position = 0;
    if (!command.empty() && command[0] == '"')
        position =
            command.find('"', 1) == std::string::npos ? command.size() : command.find('"', 1) + 1;
    else
        position = std::min(command.find(' '), command.size());
    return command.substr(std::min(command.find_first_not_of(' ', position), command.size()));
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
    // Started by the desktop's shell, the installer has the shell's environment, so it keeps
    // its record where it always does; started directly, it has this one's.
    const char* const shellRecord = "C:\\desk-cpl-calls.txt";
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("path \"") + c.Path + "\"");
        const std::string log = "C:\\launch-" + std::to_string(++number) + ".txt";
        DeleteFileA(log.c_str());
        DeleteFileA(shellRecord);
        ASSERT_TRUE(SetEnvironmentVariableA("LT_DESK_CPL_LOG", log.c_str()));

        const TLaunchRoute route = LaunchScreenSaverInstaller(c.Path);
        ASSERT_NE(route, TLaunchRoute::NotStarted);
        const bool byShell = route == TLaunchRoute::DesktopShell;
        const std::string record = WaitForRecord(byShell ? shellRecord : log);
        std::printf("launch %d: %s; the installer's parent: %s\n", number,
                    byShell ? "through the desktop's shell" : "started directly (no shell to ask)",
                    RecordValue(record, "parent").c_str());

        EXPECT_EQ(RecordValue(record, "argument"), c.Argument);
        EXPECT_EQ(RecordValue(record, "folder"), windowsFolder);
        const std::string command = RecordValue(record, "command");
        const std::string arguments = std::string("desk.cpl,InstallScreenSaver ") + c.Argument;
        if (byShell) {
            // The shell writes the program's name its own way; the system's rundll32.exe gets
            // the same arguments, and it is the desktop's shell that started it.
            EXPECT_EQ(ArgumentsOf(command), arguments) << command;
            const std::string parent = RecordValue(record, "parent");
            EXPECT_EQ(_stricmp(parent.c_str(), "explorer.exe"), 0) << parent;
        } else {
            // The system's rundll32.exe sees the command line exactly as it always was.
            EXPECT_EQ(command, "rundll32.exe " + arguments);
        }
    }
}

}  // namespace
