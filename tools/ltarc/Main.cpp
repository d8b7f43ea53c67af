// ltarc: the project's archive tool. Dispatches to one command per first argument.
#include <cstdio>
#include <cstring>

#include "Commands.h"

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "pack") == 0)
        return RunPackCommand(argc - 1, argv + 1);
    std::fprintf(stderr,
                 "usage: ltarc pack [options] ARCHIVE FILE...\n"
                 "       ltarc pack --help   for the options\n");
    return 2;
}
