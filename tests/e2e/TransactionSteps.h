#pragma once
// Steps about the install as one transaction, through the test builds' crash point (the engine
// ends the process abruptly right after its Nth step: LT_TEST_CRASH_AFTER).
//   crash-after | N    (every setup started after this ends after its Nth step; 0: never)
//   crash-table | fresh|upgrade
//       For N = 1, 2, ...: the computer is put in the state named (fresh: nothing of the
//       product; upgrade: an older install, files of 1996 and records of version 0.9), setup /S
//       is started with the crash point N, then setup again, which finishes what the first left
//       (here /S /D=C:\ : it recovers, then refuses the folder), and the product's files and
//       records are compared with the state before: equal, or, once the commit is past its
//       point of no return, equal to the complete install (and so for every later N). Ends at
//       the first N that the install outlives; prints how many steps it crashed after.

//   crash-table-wizard | fresh|upgrade   (Driver.cpp: the same through the wizard, walked with the
//       default choices, the previous-install warning answered Yes)

#include <functional>
#include <string>

#include "StepSupport.h"

// setupPath: the program under test.
void AddTransactionSteps(TStepHandlers& handlers, const std::string& setupPath);

// One round of a crash table on one road: setup started with the crash point `crashAfter` (0:
// none), walked to its end; its exit code.
using TCrashRound = std::function<DWORD(int crashAfter)>;
// The table of crash-table over `state`, each round played by `round`.
void PlayCrashTable(const std::string& setupPath,
                    const std::string& state,
                    const std::string& road,
                    const TCrashRound& round);
