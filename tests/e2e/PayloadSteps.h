#pragma once
// A step that makes a damaged copy of the setup program, as a broken download gives it: the
// same program whose payload (resource "ARC" 101) is altered, written into the run folder
// through the system's own resource update calls.
//   damage-payload | FILE NAME | flip-data          (one byte in the middle of the first
//                                                    entry's packed data inverted)
//   damage-payload | FILE NAME | flip-header        (one byte of the first file header
//                                                    inverted)
//   damage-payload | FILE NAME | drop-last-entry    (cut at the start of the last entry:
//                                                    every block left is whole)
// Start the copy with "start | NAME | FILE NAME".

#include <string>

#include "StepSupport.h"

void AddPayloadSteps(TStepHandlers& handlers,
                     const std::string& setupPath,
                     const std::string& runFolder);
