#pragma once
// Steps about what the setup program launched after its wizard, as the Display control panel
// stand-in recorded it (C:\desk-cpl-calls.txt, one argument= and one folder= line a call).
//   expect-launch    | ARGUMENT | CURRENT FOLDER   (one new call, with exactly these)
//   expect-no-launch                               (no new call once no rundll32.exe runs)
// "New" means since the previous launch step, so one scenario can run the setup twice.

#include "StepSupport.h"

void AddLaunchSteps(TStepHandlers& handlers);
