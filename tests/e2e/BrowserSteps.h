#pragma once
// Steps about the folder browser that a wizard page opens (the platform's browse dialog: a
// "#32770" window with a folder tree), found in whichever other process shows it.
//   expect-browser | TITLE        (a browser is open and shows TITLE above its tree)
//   browse-choose  | PATH         (selects the folder PATH in the tree and presses OK; %NAME%
//                                  stands for an environment variable, %APPDATA% say)
//   browse-cancel                 (presses Cancel)
// Choosing goes through the dialog's own selection message, with the path written into the
// browsing process, so the dialog walks its tree to the folder as it does for a preselection.

#include "StepSupport.h"

void AddBrowserSteps(TStepHandlers& handlers);
