#pragma once
// Steps about the installed product itself: the screen saver in its three roles, the
// uninstaller, and the prefix as a whole before and after. Windows of the driver's own stand in
// for the Display control panel's preview and for a settings dialog's owner; a step's "@HOST"
// argument is such a window's handle, as a number.
//   run | NAME | PROGRAM [| ARGUMENTS]          (started in C:\windows; NAME as for start)
//   own-window | HOST | WIDTH | HEIGHT         (a window of the driver, its own thread)
//   close-own-window | HOST
//   expect-saver-window | NAME | fullscreen|HOST   (covers the screen, or fills HOST as its child)
//   expect-animated | screen|HOST                (not blank, and two looks 400 ms apart differ)
//   capture | PICTURE | screen|dialog|HOST       (RUN_FOLDER\PICTURE.bmp)
//   press-key | space|escape|...                 (typed as a user types, to the foreground)
//   move-mouse | DX | DY                         (from where the pointer is)
//   expect-running | NAME | MILLISECONDS         (still running after that long)
//   measure-cpu | NAME | COMMAND TEXT | SECONDS  (prints the share of one processor that NAME,
//       found from Linux by that text of its command line, the wineserver and the X server
//       use over that time; a figure, not a check)
//   expect-dialog | NAME | CAPTION [| HOST]      (a dialog of NAME, owned by HOST when given)
//   set-trackbar | ID | POSITION, expect-trackbar | ID | POSITION   (in that dialog)
//   click-dialog | ID, expect-dialog-check | ID | checked|unchecked
//   expect-dialog-text | ID | starts | TEXT
//   expect-registry-number | KEY | NAME | NUMBER (a REG_DWORD)
//   snapshot-prefix | SNAPSHOT                   (every file and folder of C:, every key and
//                                                value of HKLM\Software and HKCU)
//   expect-prefix-as | SNAPSHOT [| PATH;PATH...] (the same again, but for the paths listed,
//                                                 which may differ; one with * for any run of
//                                                 characters stands for what it matches only,
//                                                 not what lies under it; waits until it holds)
//   wait-absent | PATH                           (waits until no file or folder has that name)

#include <functional>
#include <string>
#include <utility>

#include "StepSupport.h"

// The driver's table of started processes, shared with these steps.
struct TProcessTable {
    std::function<void(const std::string& name, HANDLE process, DWORD id)> Register;
    std::function<std::pair<HANDLE, DWORD>(const std::string& name)> Find;  // fails if unknown
};

void AddProductSteps(TStepHandlers& handlers,
                     const std::string& runFolder,
                     const TProcessTable& processes);
