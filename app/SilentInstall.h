#pragma once
// The setup program started with switches (SetupCommandLine.h). Without /S it lists the switches
// in one message box. With /S it installs as the wizard would with every proposal kept, except
// what the switches say, without any window or message box: the previous-install warning is
// answered "continue", the overwrite question "No" for each same-or-newer file, a folder that
// is not on a fixed disk is accepted, and the Display control panel's screen-saver installer is
// not started. What happens goes to the /LOG= file, if any. UI thread.

#include <cstdint>
#include <string>

#include "SetupCommandLine.h"

// The exit codes of a run with switches. (The wizard, started without any, always ends with 0.)
enum TSetupExit : int {
    SetupInstalled = 0,       // installed
    SetupFailed = 1,          // the installation failed; the log says where
    SetupRefused = 2,         // refused before anything changed
    SetupAlreadyRunning = 3,  // another setup (silent or wizard) is running
};

// `arguments`: the command line without the program's name, for the log. `expectedUnpackedTotal`:
// the payload's unpacked size as built, against which the payload is checked first.
TSetupExit RunWithSwitches(const TSetupOptions& options,
                           const std::string& arguments,
                           int64_t expectedUnpackedTotal);
