#pragma once
// The setup program's switches, read from its command line. Plain string work, so that it runs
// (and is tested) on any system. Switches are case-insensitive and start with '/' or '-':
//   /S            silent: no window, no message box; every question gets the answer that
//                 loses nothing
//   /D=FOLDER     the destination; the last switch: the rest of the line, blanks included, is
//                 the folder (quotes are removed)
//   /G=GROUP      the Start-menu group, below the Programs folder
//   /NOSHORTCUT   no shortcut
//   /LOG=FILE     a plain-text log of the run
//   /?            the list of switches
// A value with blanks is quoted: /G="My tools" or "/G=My tools".

#include <string>
#include <vector>

struct TSetupOptions {
    bool Silent = false;
    bool Help = false;         // /? was given
    bool NoShortcut = false;
    bool HasFolder = false;    // /D= was given; Folder holds its value
    std::string Folder;
    bool HasGroup = false;     // /G= was given; Group holds its value
    std::string Group;
    std::string LogFile;       // empty without /LOG=
    // Each argument that is not a switch of the list above, or a switch without the value it
    // needs, as it was written.
    std::vector<std::string> Refused;
    // True when the command line held no argument at all.
    bool None = true;
};

// The arguments part of a whole command line as the system gives it: the program's name
// (quoted or not) and the blanks after it are dropped.
std::string ArgumentsOfCommandLine(const std::string& commandLine);

// Reads the switches from `arguments` (the command line without the program's name).
TSetupOptions ReadSetupOptions(const std::string& arguments);

// The text that lists the switches and the exit codes, for /? and a refused switch.
extern const char SetupUsageText[];

// Why a destination given on the command line is refused, or empty when it is accepted: the
// destination page's rules (system/PathChecks.h), with `maxLength` characters at most.
std::string SilentFolderRefusal(const std::string& folder, size_t maxLength);

// Why a Start-menu group given on the command line is refused, or empty when it is accepted:
// the group page's rules (CheckGroupName): a name below the Programs folder, not a full path,
// not leading out of it, and every name one the system keeps as written.
std::string SilentGroupRefusal(const std::string& group);
