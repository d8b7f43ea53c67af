// LTRemove.exe: removes Lunar Tapestry after the user confirms, and says in one message at the
// end what could not be removed. With /S it asks and says nothing. Every run writes its log: to
// the file that /LOG=FILE names, or to "Lunar Tapestry Uninstall.log" in the user's temporary
// folder (the previous run's kept as "Lunar Tapestry Uninstall.old.log"). Exit codes: ExitCodes.h,
// Windows Installer's numbers.
#include <windows.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "ChangeJournal_win32.h"
#include "DecimalText.h"
#include "ExitCodes.h"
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
const char RefusedText[] = "These switches are not known:";
const char UsageText[] =
    "LTRemove.exe removes Lunar Tapestry from this computer. Its switches:\n\n"
    "/S\tremove without any question or message\n"
    "/LOG=FILE\twrite the log to FILE (quoted when it has blanks) instead of "
    "%TEMP%\\Lunar Tapestry Uninstall.log\n\n"
    "Exit codes: 0 removed, 3010 removed (files in use go at the next restart), 1603 not all "
    "removed, 1602 answered No, 1605 not installed, 1618 a setup or uninstaller is running, 1639 "
    "unknown switch or unwritable log.";
// Each log of the uninstaller begins with this (logs of earlier versions too, whose first line
// went on with ", silent removal").
const char LogHeader[] = "Lunar Tapestry Uninstall";
const char DefaultLogName[] = "Lunar Tapestry Uninstall.log";
const char PreviousLogName[] = "Lunar Tapestry Uninstall.old.log";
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
// blanks) for its log, /? for the list of switches; either case. Anything else is an unknown
// switch: nothing is removed then.
struct TRemoveOptions {
    bool Silent = false;
    bool Usage = false;
    std::string LogFile;
    std::vector<std::string> Unknown;
};

bool IsSwitch(const std::string& word, const char* name, size_t length) {
    return word.size() >= 1 + length &&
           CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, word.c_str() + 1,
                          static_cast<int>(length), name, static_cast<int>(length)) == CSTR_EQUAL;
}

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
        if (word.empty())
            continue;
        const bool switchLike = word.size() >= 2 && (word[0] == '/' || word[0] == '-');
        if (switchLike && word.size() == 2 && IsSwitch(word, QuietRemoveSwitch + 1, 1))
            options.Silent = true;
        else if (switchLike && word == std::string(1, word[0]) + "?")
            options.Usage = true;
        else if (switchLike && word.size() > 5 && IsSwitch(word, "LOG=", 4))
            options.LogFile = word.substr(5);
        else
            options.Unknown.push_back(word);
    }
    return options;
}

// The end of a run: its exit code in the log, and the code.
int Ended(TLogFile& log, int code) {
    log.Line({"Exit code ", DecimalText(static_cast<uint32_t>(code))});
    return code;
}

// The box of a removal with questions; nothing with /S.
void Tell(const TRemoveOptions& options, const std::string& text, UINT icon) {
    if (!options.Silent)
        MessageBoxA(nullptr, text.c_str(), Caption, MB_OK | icon);
}

// One log line of several lines of text.
void LogText(TLogFile& log, const std::string& text) {
    size_t start = 0;
    for (size_t end = text.find('\n'); ; end = text.find('\n', start)) {
        log.Line({std::string_view(text).substr(start, end == std::string::npos ? end : end - start)});
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
}

int Uninstall(const TRemoveOptions& options) {
    TLogFile log;
    // Switches it does not know: nothing is removed, and an administrator's script learns why
    // (a deployment run must never wait on a question that nobody sees).
    if (!options.Unknown.empty() || options.Usage) {
        if (!options.LogFile.empty())
            log.Open(options.LogFile, LogHeader);
        std::string text;
        for (const std::string& word : options.Unknown)
            text += (text.empty() ? std::string(RefusedText) + " " : std::string(" ")) + word;
        LogText(log, text.empty() ? UsageText : text);
        Tell(options, text.empty() ? UsageText : text + "\n\n" + UsageText,
             text.empty() ? MB_ICONINFORMATION : MB_ICONWARNING);
        return Ended(log, options.Unknown.empty() && !options.Silent ? ExitDone
                                                                     : ExitInvalidCommandLine);
    }
    // Never beside a running setup, whose journal and files are its own; its log neither.
    const TInstanceMutex oneSetup(SetupMutexName);
    if (!oneSetup.Acquired()) {
        if (!options.LogFile.empty())
            log.Open(options.LogFile, LogHeader);
        log.Line({AnotherRunningText});
        Tell(options, AnotherRunningText, MB_ICONWARNING);
        return Ended(log, ExitAnotherRunning);
    }
    if (OpenRunLog(log, options.LogFile, DefaultLogName, PreviousLogName, LogHeader) !=
            TLogOpening::Opened &&
        !options.LogFile.empty()) {
        // The log asked for cannot be written (a file of someone else's, a link, no such
        // folder): refused before anything is removed.
        const std::string text = "The log file " + options.LogFile + " cannot be written.";
        Tell(options, text, MB_ICONWARNING);
        return ExitInvalidCommandLine;
    }
    log.Line({options.Silent ? "Silent removal (/S)" : "Removal with questions"});
    // An install that did not finish (setup crashed or lost power) is undone first, so that
    // what it left is not taken for an installed product.
    if (FinishUnfinishedJournal(InstallJournalKey) != TJournalRecovery::None)
        log.Line({"An unfinished installation was found and finished or undone first"});
    const TInstallRecord record = ReadInstallRecord();
    if (!record.ProductKeyFound && !record.UninstallKeyFound) {
        log.Line({NotInstalledText});
        Tell(options, NotInstalledText, MB_ICONINFORMATION);
        return Ended(log, ExitNotInstalled);
    }
    if (!options.Silent) {
        const bool yes =
            MessageBoxA(nullptr, ConfirmText, Caption, MB_YESNO | MB_ICONQUESTION) == IDYES;
        log.Line({"Remove Lunar Tapestry? answered ", yes ? "Yes" : "No"});
        if (!yes)
            return Ended(log, ExitDeclined);
    }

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
    LogText(log, message);
    Tell(options, message, outcome.NotRemoved.empty() ? MB_ICONINFORMATION : MB_ICONWARNING);
    if (!outcome.NotRemoved.empty())
        return Ended(log, ExitFailed);
    return Ended(log, outcome.RemovedAtRestart.empty() ? ExitDone : ExitDoneAtRestart);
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
