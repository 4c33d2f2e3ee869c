// tavrel-cli: the core of Tavrel from the command line, without a display.
#include "cli/Cli.h"

#include <cstdio>
#include <cstring>

namespace {

const char* const kUsage =
    "Usage: tavrel-cli COMMAND [ARGS...]\n"
    "\n"
    "Commands:\n"
    "  convert [TEXT]                      a Pronto learned code (standard input when no\n"
    "                                      TEXT) as the 256 bytes of its block\n"
    "  list LIB.lir                        the records that hold a code\n"
    "  show LIB.lir ROW                    one record's 256 bytes\n"
    "  decode [TEXT] | decode LIB.lir ROW  the protocol and numbers of a code\n"
    "  import LIB.lir FILE... [--at ROW]   named Pronto lists and LIRC remotes into a library\n"
    "  export LIB.lir --format pronto|lirc [-o FILE]\n"
    "                                      the library's codes as text\n"
    "  plot (LIB.lir ROW | --pronto TEXT) -o FILE.svg\n"
    "                                      a code's waveform as an SVG picture\n"
    "\n"
    "Each command takes --help. Exit status: 0 done, 1 bad input or a failed file\n"
    "operation, 2 wrong usage.\n";

struct Command {
    const char* name;
    int (*run)(tavrel::cli::Args);
};

constexpr Command kCommands[] = {
    {"convert", tavrel::cli::runConvert}, {"decode", tavrel::cli::runDecode},
    {"list", tavrel::cli::runList},       {"show", tavrel::cli::runShow},
    {"import", tavrel::cli::runImport},   {"export", tavrel::cli::runExport},
    {"plot", tavrel::cli::runPlot},
};

} // namespace

int main(int argc, char** argv)
{
    using namespace tavrel::cli;
    if (argc < 2)
        return usageError("no command given", kUsage);
    const std::string name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        std::fputs(kUsage, stdout);
        return kExitOk;
    }
    for (const Command& command : kCommands)
        if (name == command.name)
            return command.run(Args(argv + 2, argv + argc));
    return usageError("unknown command \"" + name + "\"", kUsage);
}
