#pragma once
// Programs started by the desktop's own shell, so that they run as the user who is signed in at
// the desktop, with that user's rights and environment, and not as this (elevated) process. UI
// thread (it initializes COM on the calling thread for the length of the call).

#include <string>

// Asks the shell of the desktop (the process that owns the desktop's shell window) to start
// `program` with `arguments` in `folder`, as its own ShellExecute "open" does, shown normally.
// True when the shell took the request; false when there is no such shell to ask (no shell
// window registered for the desktop, one that cannot be reached from this process, a shell
// without the automation objects) or it refused: nothing was started then, and the caller may
// start the program itself. Does not wait for the program.
bool StartThroughDesktopShell(const std::string& program,
                              const std::string& arguments,
                              const std::string& folder);
