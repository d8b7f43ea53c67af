/*
 * Turns the setup program's command line into a TSetupOptions and gives the log's reason for
 * refusing a destination or group named there. ArgumentsOfCommandLine drops the program's name
 * first. ReadSetupOptions then walks the rest argument by argument, and a /D= switch ends the walk
 * by taking every remaining character as the folder. Unknown arguments, and switches without their
 * value, go to Refused as written, for the caller to report. The refusal helpers run the path
 * checks and turn the problem found into a phrase.
 */
#include "SetupCommandLine.h"

#include "DecimalText.h"
#include "PathChecks.h"

#include <cctype>

const char SetupUsageText[] =
    "Lunar Tapestry Setup switches:\n"
    "\n"
    "/S\tinstall silently, with every proposal kept\n"
    "/D=FOLDER\tthe destination folder; the last switch (the rest of the line)\n"
    "/G=GROUP\tthe Start-menu group\n"
    "/NOSHORTCUT\tno shortcut in the Start menu\n"
    "/LOG=FILE\twrite the log of the installation to FILE\n"
    "/?\tthis list\n"
    "\n"
    "Exit codes with /S: 0 installed, 3010 installed (a file in use is replaced at restart), "
    "1603 failed and undone, 112 not enough disk space, 1618 another setup is running, "
    "1620 the package is damaged, 1638 a newer version is installed, "
    "1639 invalid command line. The log: %TEMP%\\Lunar Tapestry Setup.log or /LOG=FILE.";

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

char Upper(char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// True when `text` starts with `name` (upper case), ignoring case.
bool StartsWithName(const std::string& text, const char* name) {
    // Only `text` is folded to upper case, so `name` must be given in upper case: text "g=Games"
    // matches name "G=", but name "g=" would never match.
    size_t i = 0;
    for (; name[i]; ++i)
        if (i >= text.size() || Upper(text[i]) != name[i])
            return false;
    return true;
}

bool IsSwitchStart(char c) {
    return c == '/' || c == '-';
}

// Drops every quote wherever it stands, not only at the ends: C:\My "Games" becomes C:\My Games.
std::string WithoutQuotes(const std::string& text) {
    std::string result;
    for (char c : text)
        if (c != '"')
            result += c;
    return result;
}

// Trims spaces and tabs from both ends only; text that is all blanks gives an empty string.
std::string TrimmedBlanks(const std::string& text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && IsBlank(text[first]))
        ++first;
    while (last > first && IsBlank(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

// One argument from `position`: up to the next blank outside quotes; quote characters are
// dropped from the result.
std::string NextArgument(const std::string& line, size_t& position) {
    // Stops on the blank that ended the argument, or at the end of the line, and leaves `position`
    // there so the caller's loop can skip the blanks. "/G=My tools" and /G="My tools" both give
    // /G=My tools.
    std::string argument;
    bool quoted = false;
    for (; position < line.size(); ++position) {
        const char c = line[position];
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (!quoted && IsBlank(c))
            break;
        argument += c;
    }
    return argument;
}

// "/D=" or "-D=" (either case) at `position`, after an optional opening quote.
bool FolderSwitchAt(const std::string& line, size_t position) {
    // An opening quote is allowed so that "/D=C:\Program Files\X" can be quoted whole. "/Dx" fails
    // here and is later refused as an ordinary argument.
    if (position < line.size() && line[position] == '"')
        ++position;
    return position + 3 <= line.size() && IsSwitchStart(line[position]) &&
           Upper(line[position + 1]) == 'D' && line[position + 2] == '=';
}

}  // namespace

std::string ArgumentsOfCommandLine(const std::string& commandLine) {
    size_t position = 0;
    while (position < commandLine.size() && IsBlank(commandLine[position]))
        ++position;
    // A quoted program name ends at its closing quote, so blanks inside it are kept. Example:
    // "C:\a b\setup.exe" /S gives /S. If the closing quote is missing, nothing is left as
    // arguments.
    if (position < commandLine.size() && commandLine[position] == '"') {
        const size_t closing = commandLine.find('"', position + 1);
        position = closing == std::string::npos ? commandLine.size() : closing + 1;
    } else {
        while (position < commandLine.size() && !IsBlank(commandLine[position]))
            ++position;
    }
    while (position < commandLine.size() && IsBlank(commandLine[position]))
        ++position;
    return commandLine.substr(position);
}

TSetupOptions ReadSetupOptions(const std::string& arguments) {
    TSetupOptions options;
    size_t position = 0;
    for (;;) {
        while (position < arguments.size() && IsBlank(arguments[position]))
            ++position;
        if (position >= arguments.size())
            break;
        // Cleared by any argument at all, even one that is refused later.
        options.None = false;
        if (FolderSwitchAt(arguments, position)) {
            // The rest of the line, blanks and all: a folder needs no quotes.
            const size_t start = arguments.find('=', position) + 1;
            options.Folder = TrimmedBlanks(WithoutQuotes(arguments.substr(start)));
            options.HasFolder = true;
            // An empty value still sets HasFolder; the switch itself, as written, is refused.
            if (options.Folder.empty())
                options.Refused.push_back(TrimmedBlanks(arguments.substr(position)));
            break;
        }
        const std::string argument = NextArgument(arguments, position);
        // A lone "/" and a bare word that is not a switch are both refused.
        if (argument.size() < 2 || !IsSwitchStart(argument[0])) {
            options.Refused.push_back(argument);
            continue;
        }
        const std::string name = argument.substr(1);
        std::string upper;
        for (char c : name)
            upper += Upper(c);
        if (upper == "S") {
            options.Silent = true;
        } else if (upper == "?") {
            options.Help = true;
        } else if (upper == "NOSHORTCUT") {
            options.NoShortcut = true;
        } else if (StartsWithName(name, "G=") && name.size() > 2) {
            options.HasGroup = true;
            options.Group = name.substr(2);
        } else if (StartsWithName(name, "LOG=") && name.size() > 4) {
            options.LogFile = name.substr(4);
        } else {
            options.Refused.push_back(argument);
        }
    }
    return options;
}

namespace {

// Why a path is refused, as the log's "Refused: the destination X is ..." line ends.
std::string RefusalPhraseOf(TPathProblem problem, size_t maxLength) {
    // None gives the empty string, which the callers read as accepted.
    switch (problem) {
        case TPathProblem::None:
            return std::string();
        case TPathProblem::Empty:
            return "not given";
        case TPathProblem::RootFolder:
            return "the root folder of a drive";
        case TPathProblem::NotFullPath:
            return "not a full path";
        case TPathProblem::NotBelowFolder:
            return "not a name below the Programs folder";
        case TPathProblem::EmptyPart:
            return "a path with an empty name (two separators in a row)";
        case TPathProblem::DotPart:
            return "a path with \".\" or \"..\" parts";
        case TPathProblem::BadCharacter:
            return "a path with a character no folder name may hold";
        case TPathProblem::NameEnd:
            return "a path with a name that ends in a dot or a blank";
        case TPathProblem::DeviceName:
            return "a path with a device's name (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9)";
        case TPathProblem::TooLong:
            return "longer than " + DecimalText(static_cast<uint32_t>(maxLength)) + " characters";
    }
    // Reached only by a value outside the listed enumerators.
    return "not a full path";
}

}  // namespace

// maxLength is passed both to the check and to the TooLong phrase, so the logged limit is the one
// that was applied.
std::string SilentFolderRefusal(const std::string& folder, size_t maxLength) {
    return RefusalPhraseOf(CheckInstallFolder(WithBackslashes(folder), maxLength), maxLength);
}

std::string SilentGroupRefusal(const std::string& group) {
    // The 0 is read only by the TooLong phrase.
    return RefusalPhraseOf(CheckGroupName(group), 0);
}
