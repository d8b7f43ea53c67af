#pragma once
// Steps that plant code of the tests' own where a user's downloads folder may hold it: beside
// a copy of the setup program, in the run folder (also the setup's current folder). The planted
// programs count their runs beside themselves (PlantedCode.h).
//   copy-setup | FILE NAME                       (the setup program, copied into the run folder)
//   plant | FILE NAME                            (the planted program of that name, copied in)
//   expect-planted-runs | FILE NAME | COUNT      (how often the planted copy was loaded or run)
// Start the copy with "start | NAME | FILE NAME".

#include <string>

#include "StepSupport.h"

// plantedFolder: where the planted programs were built, or "" when this run was given none.
void AddPlantedSteps(TStepHandlers& handlers,
                     const std::string& setupPath,
                     const std::string& runFolder,
                     const std::string& plantedFolder);
