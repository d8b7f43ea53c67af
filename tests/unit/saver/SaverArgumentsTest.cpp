#include <gtest/gtest.h>

#include "SaverArguments.h"

namespace {

struct TArgumentCase {
    const char* CommandLine;
    TSaverMode Mode;
    uint64_t Window;
};

const TArgumentCase ArgumentCases[] = {
    // No argument: the settings, as when a user opens the file.
    {"\"C:\\WINDOWS\\Lunar Tapestry.scr\"", TSaverMode::Settings, 0},
    {"C:\\WINDOWS\\LUNART~1.SCR   ", TSaverMode::Settings, 0},
    // Full screen, in every spelling the system and users use.
    {"\"C:\\WINDOWS\\Lunar Tapestry.scr\" /s", TSaverMode::FullScreen, 0},
    {"\"C:\\WINDOWS\\Lunar Tapestry.scr\" /S", TSaverMode::FullScreen, 0},
    {"C:\\WINDOWS\\LUNART~1.SCR -s", TSaverMode::FullScreen, 0},
    {"saver.scr\t/s", TSaverMode::FullScreen, 0},
    // The preview names the window to draw into, after a blank or a colon.
    {"\"C:\\WINDOWS\\Lunar Tapestry.scr\" /p 1234", TSaverMode::Preview, 1234},
    {"saver.scr /P:65570", TSaverMode::Preview, 65570},
    {"saver.scr -p   42", TSaverMode::Preview, 42},
    {"saver.scr /l 99", TSaverMode::Preview, 99},
    // ...and without a window there is nothing to draw into.
    {"saver.scr /p", TSaverMode::None, 0},
    {"saver.scr /p abc", TSaverMode::None, 0},
    {"saver.scr /p 12ab", TSaverMode::None, 0},
    {"saver.scr /p 99999999999999999999999", TSaverMode::None, 0},
    // Settings, owned by the window given, or by none.
    {"saver.scr /c", TSaverMode::Settings, 0},
    {"saver.scr /c:1234", TSaverMode::Settings, 1234},
    {"saver.scr /C 4321", TSaverMode::Settings, 4321},
    {"saver.scr -c:7", TSaverMode::Settings, 7},
    // Requests this saver does not serve, and words that only begin with a known letter.
    {"saver.scr /a 1234", TSaverMode::None, 1234},
    {"saver.scr /start", TSaverMode::None, 0},
    {"saver.scr /", TSaverMode::None, 0},
    // A quoted name that holds blanks and a letter that looks like an option.
    {"\"C:\\my savers\\x /s.scr\" /c", TSaverMode::Settings, 0},
    {"", TSaverMode::Settings, 0},
};

TEST(SaverArguments, ReadsEveryConvention) {
    for (const TArgumentCase& test : ArgumentCases) {
        SCOPED_TRACE(test.CommandLine);
        const TSaverCommand command = ParseSaverCommandLine(test.CommandLine);
        EXPECT_EQ(static_cast<int>(command.Mode), static_cast<int>(test.Mode));
        EXPECT_EQ(command.Window, test.Window);
    }
}

TEST(SaverArguments, NoCommandLineIsTheSettings) {
    EXPECT_EQ(static_cast<int>(ParseSaverCommandLine(nullptr).Mode),
              static_cast<int>(TSaverMode::Settings));
}

}  // namespace
