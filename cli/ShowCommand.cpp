#include "cli/Cli.h"
#include "cli/Commands.h"

#include <cstdio>

namespace tavrel::cli {

namespace {

int runShow(const Invocation& run)
{
    const Args& args = run.arguments();
    if (args.size() != 2)
        return run.wrongArguments("a library file and a row");
    const auto record = openLibraryRow(run, args[0], args[1]);
    if (!record)
        return kExitFailed;
    std::fputs(hexLines(recordBytes(*record->library, record->row)).c_str(), stdout);
    return kExitOk;
}

constexpr std::string_view kForms[] = {"LIB.lir ROW"};

} // namespace

constinit const Command showCommand{
    .name = "show",
    .forms = kForms,
    .summary = "one record's 256 bytes",
    .description =
        "Prints the record's 256 bytes (its name field included) as 16 lines of 16 bytes in hex.",
    .options = {},
    .run = runShow,
};

} // namespace tavrel::cli
