// LTRemove.exe: removes Lunar Tapestry after the user confirms, and says in one message at the
// end what could not be removed. Exit codes: TRemoveExit.
#include <windows.h>

#include <cstring>
#include <string>

#include "InstallRecord_win32.h"
#include "Paths.h"
#include "ProductTexts.h"
#include "Registry_win32.h"
#include "RemoveProduct_win32.h"
#include "SelfRemoval_win32.h"
#include "SystemLibraries_win32.h"

namespace {

enum TRemoveExit : int {
    Removed = 0,        // everything setup created is gone (or goes with the finishing copy)
    PartlyRemoved = 1,  // something could not be removed; the message lists it
    Declined = 2,       // the user answered No
    NotInstalled = 3,   // no record of an install
};

const char Caption[] = "Lunar Tapestry Uninstall";
const char ConfirmText[] =
    "Do you want to remove the Lunar Tapestry screen saver and all of its components from this "
    "computer?";
const char NotInstalledText[] = "Lunar Tapestry is not installed on this computer.";
const char RemovedText[] = "Lunar Tapestry has been removed from this computer.";
const char PartlyRemovedText[] =
    "Lunar Tapestry has been removed, except for these items, which could not be removed:";
const char InUseText[] =
    "These files are in use; they will be removed when the computer restarts:";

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

bool SamePath(const std::string& a, const std::string& b) {
    return CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a.c_str(), -1, b.c_str(), -1) ==
           CSTR_EQUAL;
}

std::string SelfPath() {
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof(path));
    return length > 0 && length < sizeof(path) ? path : "";
}

int Uninstall() {
    const TInstallRecord record = ReadInstallRecord();
    if (!record.ProductKeyFound && !record.UninstallKeyFound) {
        MessageBoxA(nullptr, NotInstalledText, Caption, MB_OK | MB_ICONINFORMATION);
        return NotInstalled;
    }
    if (MessageBoxA(nullptr, ConfirmText, Caption, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return Declined;

    // Running from the install folder: this file and the folder go after this process ends.
    const std::string self = SelfPath();
    const std::string installedSelf =
        record.InstallFolder.empty() ? "" : record.InstallFolder + "\\" + UninstallerName;
    const bool runsFromInstallFolder = !self.empty() && SamePath(self, installedSelf);

    TRemovalOutcome outcome = RemoveProduct(record, runsFromInstallFolder ? self : "");
    if (runsFromInstallFolder && outcome.KeptFileIsOurs &&
        !StartFinishingCopy(self, outcome.FoldersForLater)) {
        outcome.NotRemoved.push_back(self);
        if (!outcome.FolderKeptForUserFiles)
            outcome.NotRemoved.insert(outcome.NotRemoved.end(), outcome.FoldersForLater.begin(),
                                      outcome.FoldersForLater.end());
    }

    std::string message = outcome.NotRemoved.empty() ? RemovedText : PartlyRemovedText;
    for (const std::string& item : outcome.NotRemoved)
        message += "\n" + item;
    if (outcome.FolderKeptForUserFiles)
        message += (outcome.NotRemoved.empty() ? " The folder " : "\n\nThe folder ") +
                   record.InstallFolder +
                   " was kept: it holds files that were not installed with Lunar Tapestry.";
    if (!outcome.RemovedAtRestart.empty()) {
        message += std::string("\n\n") + InUseText;
        for (const std::string& item : outcome.RemovedAtRestart)
            message += "\n" + item;
    }
    MessageBoxA(nullptr, message.c_str(), Caption,
                MB_OK | (outcome.NotRemoved.empty() ? MB_ICONINFORMATION : MB_ICONWARNING));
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
    return Uninstall();
}
