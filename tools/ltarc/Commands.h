#pragma once
// The subcommands of ltarc. Each takes the arguments after its own name and returns the
// program's exit status.

int RunListCommand(int argc, char** argv);
