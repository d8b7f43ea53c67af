#pragma once
// The subcommands of ltarc. Each takes the arguments after its own name and returns the
// program's exit status: 0 when everything was good, 1 on a failure, 2 on a usage error.

int RunListCommand(int argc, char** argv);
int RunTestCommand(int argc, char** argv);
int RunExtractCommand(int argc, char** argv);
// ltarc pack [options] ARCHIVE FILE...
int RunPackCommand(int argc, char** argv);
