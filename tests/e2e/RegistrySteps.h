#pragma once
// Steps about the prefix's registry, read and written through the registry API. Keys are
// written HKLM\... or HKCU\...; the value name "(default)" stands for a key's default value.
//   set-registry-key      | KEY                          (as a previous installation left it)
//   set-registry-value    | KEY | NAME | REG_SZ | DATA
//   expect-registry-key   | KEY [| class | CLASS]
//   expect-registry-value | KEY | NAME | TYPE | DATA    (a string's data is DATA and one zero)
//   expect-no-registry-value | KEY | NAME
//   expect-no-registry-key   | KEY
//   expect-restart-rename    | TARGET   (one rename at the next start, from an existing file,
//                                        puts a file at TARGET: the Session Manager's
//                                        "PendingFileRenameOperations")
//   expect-no-restart-rename            (that list is empty or absent)
//   restart                             (the next start, as far as files go: the listed renames
//                                        are made and the list emptied)

#include "StepSupport.h"

void AddRegistrySteps(TStepHandlers& handlers);
