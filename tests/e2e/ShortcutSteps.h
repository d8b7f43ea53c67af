#pragma once
// A step that reads a shell-link file the way the shell stores it.
//   expect-shortcut | LINK FILE | TARGET | ARGUMENTS | DESCRIPTION | ICON FILE | ICON INDEX
// A TARGET without a folder matches the stored target when that ends in "\" and the name:
// the shell saves a bare program name with the folder it found the program in. The link must
// name no working folder.

#include "StepSupport.h"

void AddShortcutSteps(TStepHandlers& handlers);
