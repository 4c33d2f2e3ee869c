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
    const auto record = openLibraryRow(args[0], args[1]);
    if (!record)
        return kExitFailed;
    std::fputs(hexLines(recordBytes(*record->library, record->row)).c_str(), stdout);
    return kExitOk;
}

} // namespace tavrel::cli
