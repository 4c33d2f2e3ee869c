#include "cli/Cli.h"

#include <cstdio>

namespace tavrel::cli {

namespace {

const char* const kUsage = "Usage: tavrel-cli show LIB.lir ROW\n"
                           "Prints the record's 256 bytes (its name field included) as 16 "
                           "lines of 16 bytes in hex.\n";

} // namespace

int runShow(Args args)
{
    if (helpAsked(args, kUsage))
        return kExitOk;
    if (args.size() != 2)
        return usageError("show takes a library file and a row", kUsage);
    const auto library = openLibrary(args[0]);
    if (!library)
        return kExitFailed;
    const auto row = parseRow(args[1]);
    if (!row)
        return kExitFailed;
    std::fputs(hexLines(recordBytes(*library, *row)).c_str(), stdout);
    return kExitOk;
}

} // namespace tavrel::cli
