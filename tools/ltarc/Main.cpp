// ltarc: lists, tests, extracts and packs RAR 2.0 archives with the project's own code.

#include <cstdio>
#include <cstring>

#include "Commands.h"

namespace {

constexpr char LtarcVersion[] = "1.1";

// One row per subcommand: the name typed after ltarc, the function that gets the arguments
// following that name, and its line of help.
struct TCommand {
    const char* Name;
    int (*Run)(int argc, char** argv);
    const char* Usage;
};

// The order here is both the order of the help text and the order in which main compares names.
const TCommand Commands[] = {
    {"list", RunListCommand,
     "ltarc list ARCHIVE          entries with sizes, method, version, CRC"},
    {"test", RunTestCommand,
     "ltarc test ARCHIVE          decode everything, check CRCs, write nothing"},
    {"extract", RunExtractCommand,
     "ltarc extract [-f] ARCHIVE DIR\n"
     "                              files into DIR by their file-name part; an existing file\n"
     "                              is replaced only with -f"},
    {"pack", RunPackCommand,
     "ltarc pack ARCHIVE FILE...  pack FILEs into a new archive (ltarc pack --help)"},
};

// Help goes to stdout when it is asked for, and to stderr after a usage mistake.
void PrintHelp(FILE* out) {
    std::fprintf(out, "usage:\n");
    for (const TCommand& command : Commands)
        std::fprintf(out, "  %s\n", command.Usage);
    std::fprintf(out, "  ltarc --help\n  ltarc --version\n");
}

}  // namespace

int main(int argc, char** argv) {
    // Only the first argument is checked for --help, -h or --version; after a command name these
    // words go to that command.
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        PrintHelp(stdout);
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("ltarc %s\n", LtarcVersion);
        return 0;
    }
    if (argc >= 2) {
        // The command gets argc-2 and argv+2, so its argv[0] is the first word after its name.
        // Example: "ltarc test a.rar" calls RunTestCommand(1, {"a.rar"}).
        for (const TCommand& command : Commands) {
            if (std::strcmp(argv[1], command.Name) == 0)
                return command.Run(argc - 2, argv + 2);
        }
        std::fprintf(stderr, "ltarc: unknown command '%s'\n", argv[1]);
    }
    // No arguments at all, or an unknown command, ends with the help text on stderr and status 2.
    PrintHelp(stderr);
    return 2;
}
