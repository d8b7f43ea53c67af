#pragma once
// Steps about the prefix's files, from inside the prefix through the file API that the setup
// program itself uses. Paths are Windows paths (C:\...); %NAME% in a step's first path is the
// environment variable (%TEMP%). A source written "payload:NAME" is
// the payload's own source file NAME.
//   create-folder | PATH
//   create-file   | PATH | LOCAL TIME | TEXT       (replaces any file; TIME "1997-10-01 01:00:00")
//   hold-file     | PATH    (opened with read sharing only, as a running program's file)
//   release-file  | PATH
//   expect-file   | PATH | same-as | SOURCE       (byte-identical)
//   expect-file   | PATH | text | TEXT
//   expect-file   | PATH | has-line | TEXT        (one of its lines reads exactly TEXT)
//   expect-file-time | PATH | LOCAL TIME          (last-write time, local, to the second)
//   expect-folder | PATH
//   expect-absent | PATH                          (no file and no folder of that name)
//   expect-no-file-like | FOLDER | PATTERN        (nothing in FOLDER matches the wildcards)
//   expect-payload-installed | FOLDER | SCREEN SAVER FOLDER | LOCAL TIME [| nothing-else]
//       every payload file byte-identical with its source and of that last-write time, the
//       screen saver (a name containing ".scr") in the second folder, the rest in FOLDER;
//       nothing-else: FOLDER holds no other file or folder
//   expect-payload-size-value | KEY | NAME        (a REG_DWORD under HKLM\...: the payload
//       files' total size in KB, rounded up)

#include <string>

#include "StepSupport.h"

// payloadFolder: where the payload's source files are, or "" when this run was given none.
void AddFileSteps(TStepHandlers& handlers, const std::string& payloadFolder);
