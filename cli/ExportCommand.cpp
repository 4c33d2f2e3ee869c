#include "cli/Cli.h"
#include "formats/Registry.h"

namespace tavrel::cli {

namespace {

const char* const kUsage =
    "Usage: tavrel-cli export LIB.lir --format pronto|lirc [-o FILE]\n"
    "Writes every record that holds a code, with its name: as a named Pronto list (pronto)\n"
    "or as a LIRC remote with raw codes (lirc), to standard output or to FILE.\n";

} // namespace

int runExport(Args args)
{
    if (helpAsked(args, kUsage))
        return kExitOk;
    bool missing = false;
    const auto format = takeOption(args, "--format", "-f", missing);
    const auto output = takeOption(args, "--output", "-o", missing);
    if (missing)
        return usageError("an option is missing its value", kUsage);
    if (!format || findFormat(*format, FormatUse::Export).format == nullptr)
        return usageError("--format must be pronto or lirc", kUsage);
    if (args.size() != 1)
        return usageError("export takes one library file", kUsage);
    const auto library = openLibrary(args[0]);
    if (!library)
        return kExitFailed;
    const Format* chosen = findFormat(*format, FormatUse::Export).format;
    return writeOutput(chosen->write(*library, recordNames(*library)), output);
}

} // namespace tavrel::cli
