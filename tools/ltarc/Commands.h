#pragma once
// The commands of the archive tool. Each gets the command word as argv[0] followed by its own
// arguments, prints its messages, and returns the process exit code: 0 done, 1 failed,
// 2 wrong usage.

// ltarc pack [options] ARCHIVE FILE...
int RunPackCommand(int argc, char** argv);
