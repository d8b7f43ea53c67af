#pragma once
// The setup program started with switches (SetupCommandLine.h). Without /S it lists the switches
// in one message box. With /S it installs as the wizard would with every proposal kept, except
// what the switches say, without any window or message box: the previous-install warning is
// answered "continue", the overwrite question "No" for each same-or-newer file, a folder that
// is not on a fixed disk is accepted, and the Display control panel's screen-saver installer is
// not started. What happens goes to the log (SetupLog.h). UI thread.

#include <cstdint>
#include <string>

#include "ExitCodes.h"
#include "SetupCommandLine.h"

// `arguments`: the command line without the program's name, for the log. `expectedUnpackedTotal`:
// the payload's unpacked size as built, against which the payload is checked first.
// The exit code (ExitCodes.h): ExitDone after /? (without /S or a refused switch),
// ExitInvalidCommandLine after any other switches without /S, and on the silent road what became of
// the install.
TExitCode RunWithSwitches(const TSetupOptions& options,
                          const std::string& arguments,
                          int64_t expectedUnpackedTotal);
