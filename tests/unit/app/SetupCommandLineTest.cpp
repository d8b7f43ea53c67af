// The setup program's command line: each switch, either sign and any case, quoted values,
// blanks, the destination as the rest of the line, and what is refused.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SetupCommandLine.h"

namespace {

// One command line and what ReadSetupOptions must make of it. A null Folder or Group means the
// matching Has flag must be false and the string empty. LogFile is compared as it stands, so ""
// means no log. Refused lists the refused arguments in the order they appear, spelled as written,
// quotes included.
struct TCase {
    const char* Arguments;
    bool Silent;
    bool Help;
    bool NoShortcut;
    const char* Folder;  // nullptr: no /D=
    const char* Group;   // nullptr: no /G=
    const char* LogFile;
    std::vector<std::string> Refused;
};

// Switches match whole and ignore case, so "/SILENT" and "/NOSHORTCUTS" are refused rather than
// read as /S or /NOSHORTCUT. The destination takes the rest of the line, so a /S written after /D=
// is never seen, and Silent stays false in "/D=C:\\Games /S". A refused /D= still sets HasFolder,
// with an empty folder.
const TCase Cases[] = {
    {"/S", true, false, false, nullptr, nullptr, "", {}},
    {"-s", true, false, false, nullptr, nullptr, "", {}},
    {"  /S  ", true, false, false, nullptr, nullptr, "", {}},
    {"/?", false, true, false, nullptr, nullptr, "", {}},
    {"-?", false, true, false, nullptr, nullptr, "", {}},
    {"/S /noShortcut", true, false, true, nullptr, nullptr, "", {}},
    {"/S\t-NOSHORTCUT", true, false, true, nullptr, nullptr, "", {}},
    // The destination: the rest of the line, blanks kept, quotes removed, ends trimmed.
    {"/S /D=C:\\Games\\Lunar Tapestry",
     true,
     false,
     false,
     "C:\\Games\\Lunar Tapestry",
     nullptr,
     "",
     {}},
    {"/S /d=\"C:\\Games\\Lunar Tapestry\"",
     true,
     false,
     false,
     "C:\\Games\\Lunar Tapestry",
     nullptr,
     "",
     {}},
    {"/S \"/D=C:\\Games\\Lunar Tapestry\"  ",
     true,
     false,
     false,
     "C:\\Games\\Lunar Tapestry",
     nullptr,
     "",
     {}},
    {"/S -D=C:\\a  b\\", true, false, false, "C:\\a  b\\", nullptr, "", {}},
    // Not last: what follows belongs to the folder.
    {"/D=C:\\Games /S", false, false, false, "C:\\Games /S", nullptr, "", {}},
    {"/S /D=C:\\x /NOSHORTCUT /G=y", true, false, false, "C:\\x /NOSHORTCUT /G=y", nullptr, "", {}},
    // A destination without a folder is refused.
    {"/S /D=", true, false, false, "", nullptr, "", {"/D="}},
    {"/S /D=\"\"  ", true, false, false, "", nullptr, "", {"/D=\"\""}},
    // Group and log, quoted either way when they hold blanks.
    {"/S /G=Games", true, false, false, nullptr, "Games", "", {}},
    {"/S /g=\"My games\\Screen savers\"",
     true,
     false,
     false,
     nullptr,
     "My games\\Screen savers",
     "",
     {}},
    {"/S \"/G=My games\"", true, false, false, nullptr, "My games", "", {}},
    {"/S /LOG=C:\\setup.log", true, false, false, nullptr, nullptr, "C:\\setup.log", {}},
    {"/S -log=\"C:\\My logs\\setup.log\" /D=C:\\T",
     true,
     false,
     false,
     "C:\\T",
     nullptr,
     "C:\\My logs\\setup.log",
     {}},
    {"/S /NOSHORTCUT /G=G /LOG=L /D=D", true, false, true, "D", "G", "L", {}},
    // Refused: unknown switches, values missing, arguments that are not switches.
    {"/X", false, false, false, nullptr, nullptr, "", {"/X"}},
    {"/S /SILENT", true, false, false, nullptr, nullptr, "", {"/SILENT"}},
    {"/S /G= /LOG=", true, false, false, nullptr, nullptr, "", {"/G=", "/LOG="}},
    {"/S setup", true, false, false, nullptr, nullptr, "", {"setup"}},
    {"/S / -", true, false, false, nullptr, nullptr, "", {"/", "-"}},
    {"/S /D", true, false, false, nullptr, nullptr, "", {"/D"}},
    {"/S /NOSHORTCUTS", true, false, false, nullptr, nullptr, "", {"/NOSHORTCUTS"}},
    {"\"\"", false, false, false, nullptr, nullptr, "", {""}},
};

// Every line in Cases holds at least one argument, even the lone empty pair of quotes, which is
// refused as "", so None must be false for all of them.
TEST(SetupCommandLine, ReadsEverySwitch) {
    for (const TCase& c : Cases) {
        SCOPED_TRACE(c.Arguments);
        const TSetupOptions options = ReadSetupOptions(c.Arguments);
        EXPECT_FALSE(options.None);
        EXPECT_EQ(options.Silent, c.Silent);
        EXPECT_EQ(options.Help, c.Help);
        EXPECT_EQ(options.NoShortcut, c.NoShortcut);
        EXPECT_EQ(options.HasFolder, c.Folder != nullptr);
        // A missing folder or group must leave the string empty, so a null in the case is compared
        // against "".
        EXPECT_EQ(options.Folder, c.Folder ? c.Folder : "");
        EXPECT_EQ(options.HasGroup, c.Group != nullptr);
        EXPECT_EQ(options.Group, c.Group ? c.Group : "");
        EXPECT_EQ(options.LogFile, c.LogFile);
        EXPECT_EQ(options.Refused, c.Refused);
    }
}

// None is set only when the line holds nothing but blanks. In that case no switch is set and
// nothing is refused.
TEST(SetupCommandLine, NoArgumentAtAll) {
    for (const char* arguments : {"", " ", "\t \t"}) {
        const TSetupOptions options = ReadSetupOptions(arguments);
        EXPECT_TRUE(options.None) << '"' << arguments << '"';
        EXPECT_FALSE(options.Silent);
        EXPECT_TRUE(options.Refused.empty());
    }
}

// ArgumentsOfCommandLine drops leading blanks and the first word. A quoted program name may be
// followed directly by "/S" with no blank between. An unclosed quote takes the whole rest of the
// line as the name, leaving no arguments.
TEST(SetupCommandLine, DropsTheProgramName) {
    const std::pair<const char*, const char*> cases[] = {
        {"setup.exe", ""},
        {"setup.exe /S", "/S"},
        {"  C:\\setup.exe\t /S /D=C:\\x y", "/S /D=C:\\x y"},
        {"\"C:\\My downloads\\setup.exe\" /S", "/S"},
        {"\"C:\\My downloads\\setup.exe\"/S", "/S"},
        {"\"C:\\unclosed quote /S", ""},
        {"", ""},
    };
    for (const auto& [line, arguments] : cases)
        EXPECT_EQ(ArgumentsOfCommandLine(line), arguments) << line;
}

}  // namespace

namespace {

// SilentFolderRefusal returns an empty string to accept a folder. A drive path needs at least one
// folder below the root, and a share path needs server, share and one folder more. The limit here
// is 30: "C:\\Games\\Lunar Tapestry" has 23 characters and passes, while the same path with "\\and
// more" has 32 and is refused.
TEST(SetupCommandLine, DestinationRules) {
    const std::pair<const char*, bool> cases[] = {
        {"C:\\Games\\Lunar Tapestry", true},
        {"c:/games", true},
        {"D:\\x\\", true},
        {"\\\\server\\share\\Lunar", true},
        {"C:", false},
        {"C:\\", false},
        {"C:/", false},
        {"z:", false},
        {"C:Games", false},
        {"Games\\Lunar", false},
        {"\\Games", false},
        {".\\Games", false},
        {"..\\Games", false},
        {"\\\\server\\share", false},
        {"\\\\server\\share\\", false},
        {"\\\\server", false},
        {"\\\\\\share\\x", false},
        {"", false},
        {"C:\\Games\\..\\Windows", false},
        {"C:\\Ga|mes", false},
        {"C:\\Games\\Lunar Tapestry\\and more", false},  // longer than the limit below
        // Names the system changes: installed elsewhere, or into a device, than recorded.
        {"C:\\Games\\NUL", false},
        {"C:\\Games\\nul.txt\\LT", false},
        {"C:\\Games\\LT .", false},
        {"C:\\ .", false},
        {"C:\\Games\\LT.", false},
        {"C:\\Games\\LT ", false},
        {"C:/Games//LT", false},
    };
    // An empty refusal means the folder is accepted, so the bool is compared against empty().
    for (const auto& [folder, accepted] : cases)
        EXPECT_EQ(SilentFolderRefusal(folder, 30).empty(), accepted) << folder;
}

// A group must be relative, with no "." or ".." component, no doubled separator, no device name
// and no name ending in a dot. Dots inside a name, as in "a..b", are allowed.
TEST(SetupCommandLine, GroupRules) {
    const std::pair<const char*, bool> cases[] = {
        {"Lunar tapestry", true},
        {"Games\\Screen savers", true},
        {"a..b", true},
        {"", false},
        {"\\Games", false},
        {"C:\\Games", false},
        {"..", false},
        {"..\\..\\Windows", false},
        {"Games\\..\\..", false},
        {"Games/../x", false},
        {".. ", false},
        {"...", false},
        {" ", false},
        {"a*b", false},
        {"Tools\\\\Lunar", false},
        {"Tools\\COM1", false},
        {"Lunar.", false},
    };
    // SilentGroupRefusal is read the same way as the folder rule: empty means accepted.
    for (const auto& [group, accepted] : cases)
        EXPECT_EQ(SilentGroupRefusal(group).empty(), accepted) << group;
}

}  // namespace
