// LTRemove.exe: removes Lunar Tapestry after the user confirms, and says in one message at the
// end what could not be removed. With /S it asks and says nothing, and writes what could not be
// removed to the file that /LOG=FILE names, if any. Exit codes: TRemoveExit.
#include <windows.h>

#include <cstring>
#include <string>

#include "ChangeJournal_win32.h"
#include "InstallRecord_win32.h"
#include "InstanceMutex_win32.h"
#include "LogFile_win32.h"
#include "PathChecks.h"
#include "Paths.h"
#include "PlatformFile.h"
#include "ProductIdentity.h"
#include "Registry_win32.h"
#include "RemoveProduct_win32.h"
#include "SelfRemoval_win32.h"
#include "SystemLibraries_win32.h"

namespace {

enum TRemoveExit : int {
    Removed = 0,         // everything setup created is gone (or goes with the finishing copy)
    PartlyRemoved = 1,   // something could not be removed; the message lists it
    Declined = 2,        // the user answered No
    NotInstalled = 3,    // no record of an install
    AnotherRunning = 4,  // a setup or another uninstaller runs: nothing was done
};

const char Caption[] = "Lunar Tapestry Uninstall";
const char ConfirmText[] =
    "Do you want to remove the Lunar Tapestry screen saver and all of its components from this "
    "computer?";
const char NotInstalledText[] = "Lunar Tapestry is not installed on this computer.";
const char RemovedText[] = "Lunar Tapestry has been removed from this computer.";
const char PartlyRemovedText[] =
    "Lunar Tapestry has been removed, except for these items, which could not be removed:";
const char AnotherRunningText[] =
    "Lunar Tapestry Setup or its uninstaller is running. Please try again when it has finished.";
const char LogHeader[] = "Lunar Tapestry Uninstall, silent removal";
const char InUseText[] = "These files are in use; they will be removed when the computer restarts:";

// The rest of the command line after the program's name.
const char* ArgumentsOf(const char* commandLine) {
    const char* text = commandLine;
    while (*text == ' ' || *text == '\t')
        ++text;
    if (*text == '"') {
        ++text;
        while (*text && *text != '"')
            ++text;
        if (*text)
            ++text;
    } else {
        while (*text && *text != ' ' && *text != '\t')
            ++text;
    }
    while (*text == ' ' || *text == '\t')
        ++text;
    return text;
}

// The switches: /S (or -S) for a removal without questions, /LOG=FILE (quoted when it has
// blanks) for its log. Either case; anything else is passed over, so a start with other
// arguments asks and removes as a plain start does.
struct TRemoveOptions {
    bool Silent = false;
    std::string LogFile;
};

TRemoveOptions ReadRemoveOptions(const char* arguments) {
    TRemoveOptions options;
    const char* text = arguments;
    while (*text) {
        while (*text == ' ' || *text == '\t')
            ++text;
        std::string word;
        bool quoted = false;
        for (; *text && (quoted || (*text != ' ' && *text != '\t')); ++text) {
            if (*text == '"')
                quoted = !quoted;
            else
                word += *text;
        }
        if (word.size() < 2 || (word[0] != '/' && word[0] != '-'))
            continue;
        if (CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, word.c_str() + 1, -1,
                           QuietRemoveSwitch + 1, -1) == CSTR_EQUAL)
            options.Silent = true;
        else if (word.size() > 5 && CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE,
                                                   word.c_str() + 1, 4, "LOG=", 4) == CSTR_EQUAL)
            options.LogFile = word.substr(5);
    }
    return options;
}

// The log of a silent removal, written once at its end; nothing without a file name. Never
// through a link, and never over a file that is not a log of the uninstaller's.
void WriteLog(const std::string& path, const std::string& text) {
    if (path.empty())
        return;
    TLogFile log;
    if (log.Open(path, LogHeader) == TLogOpening::Opened)
        log.Line({text});
}

int Uninstall(const TRemoveOptions& options) {
    // Never beside a running setup, whose journal and files are its own.
    const TInstanceMutex oneSetup(SetupMutexName);
    if (!oneSetup.Acquired()) {
        if (options.Silent)
            WriteLog(options.LogFile, AnotherRunningText);
        else
            MessageBoxA(nullptr, AnotherRunningText, Caption, MB_OK | MB_ICONWARNING);
        return AnotherRunning;
    }
    // An install that did not finish (setup crashed or lost power) is undone first, so that
    // what it left is not taken for an installed product.
    FinishUnfinishedJournal(InstallJournalKey);
    const TInstallRecord record = ReadInstallRecord();
    if (!record.ProductKeyFound && !record.UninstallKeyFound) {
        if (options.Silent) {
            WriteLog(options.LogFile, NotInstalledText);
            return NotInstalled;
        }
        MessageBoxA(nullptr, NotInstalledText, Caption, MB_OK | MB_ICONINFORMATION);
        return NotInstalled;
    }
    if (!options.Silent &&
        MessageBoxA(nullptr, ConfirmText, Caption, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return Declined;

    // Running from an install folder: this file and the folder go after this process ends.
    // It goes by the record's name for it from here on, which the record's lines match.
    const std::string self = RecordedPathOf(record, Platform::ProgramPath());

    TRemovalOutcome outcome = RemoveProduct(record, self);
    // While something stays, so does the uninstaller that Add/Remove Programs starts for it.
    if (!self.empty() && outcome.KeptFileIsOurs && outcome.NotRemoved.empty() &&
        !StartFinishingCopy(self, outcome.FoldersForLater)) {
        outcome.NotRemoved.push_back(self);
        outcome.Stayed.Files.push_back(outcome.KeptFileLine);
        outcome.KeptFileIsOurs = false;
        if (outcome.FoldersKeptForUserFiles.empty())
            outcome.NotRemoved.insert(outcome.NotRemoved.end(), outcome.FoldersForLater.begin(),
                                      outcome.FoldersForLater.end());
    }
    RemoveRecords(record, outcome);

    std::string message = outcome.NotRemoved.empty() ? RemovedText : PartlyRemovedText;
    for (const std::string& item : outcome.NotRemoved)
        message += "\n" + item;
    for (size_t i = 0; i < outcome.FoldersKeptForUserFiles.size(); i++) {
        const char* lead = i > 0 ? "\n" : outcome.NotRemoved.empty() ? " " : "\n\n";
        message += lead + std::string("The folder ") + outcome.FoldersKeptForUserFiles[i] +
                   " was kept: it holds files that were not installed with Lunar Tapestry.";
    }
    if (!outcome.RemovedAtRestart.empty()) {
        message += std::string("\n\n") + InUseText;
        for (const std::string& item : outcome.RemovedAtRestart)
            message += "\n" + item;
    }
    if (options.Silent) {
        std::string log;
        for (char c : message)
            log += c == '\n' ? std::string("\r\n") : std::string(1, c);
        WriteLog(options.LogFile, log);
    } else {
        MessageBoxA(nullptr, message.c_str(), Caption,
                    MB_OK | (outcome.NotRemoved.empty() ? MB_ICONINFORMATION : MB_ICONWARNING));
    }
    return outcome.NotRemoved.empty() ? Removed : PartlyRemoved;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    RestrictLibrarySearch();  // before any library is loaded: code only from the system folder
    const char* arguments = ArgumentsOf(GetCommandLineA());
    const size_t finishLength = std::strlen(FinishArgument);
    if (std::strncmp(arguments, FinishArgument, finishLength) == 0 &&
        (arguments[finishLength] == ' ' || arguments[finishLength] == '\t'))
        return FinishRemoval(arguments + finishLength);
    return Uninstall(ReadRemoveOptions(arguments));
}
