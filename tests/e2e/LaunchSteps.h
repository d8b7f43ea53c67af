#pragma once
// Steps about what the setup program launched after its wizard, as the Display control panel
// stand-in recorded it (C:\desk-cpl-calls.txt, one argument=, folder= and command= line a call).
//   expect-launch    | ARGUMENT | CURRENT FOLDER [| COMMAND LINE]
//                    (one new call, with exactly these; COMMAND LINE: rundll32.exe's own, as
//                    the setup writes it. When the desktop's shell started the installer, the
//                    shell writes the program's name its own way: that name must then be the
//                    system folder's program of that name, and the arguments exactly these)
//   expect-no-launch                               (no new call once no rundll32.exe runs)
// "New" means since the previous launch step, so one scenario can run the setup twice.

#include "StepSupport.h"

void AddLaunchSteps(TStepHandlers& handlers);
