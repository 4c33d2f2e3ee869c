#include "cli/Cli.h"
#include "formats/Import.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

namespace tavrel::cli {

namespace {

const char* const kUsage =
    "Usage: tavrel-cli import LIB.lir FILE... [--at ROW]\n"
    "Reads named Pronto lists and LIRC remote files (told apart by their content) and stores\n"
    "their codes and names in LIB.lir from ROW (0 by default) down, as the window's import\n"
    "does; LIB.lir is made when it does not exist. The library is saved in one step: a file\n"
    "that cannot be read leaves it untouched.\n";

bool exists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 || errno != ENOENT;
}

} // namespace

int runImport(Args args)
{
    if (helpAsked(args, kUsage))
        return kExitOk;
    bool missing = false;
    const auto at = takeOption(args, "--at", "", missing);
    if (missing)
        return usageError("--at needs a row", kUsage);
    if (args.size() < 2)
        return usageError("import takes a library file and at least one file of codes", kUsage);

    std::size_t row = 0;
    if (at) {
        const auto parsed = parseRow(*at);
        if (!parsed)
            return kExitFailed;
        row = *parsed;
    }
    const std::string& path = args[0];
    auto library = exists(path) ? openLibrary(path) : std::make_unique<CodeLibrary>();
    if (!library)
        return kExitFailed;
    NameList names = recordNames(*library);

    std::string report;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const ImportResult result = readCodesFile(args[i]);
        if (result.fileError)
            return fail(args[i], *result.fileError);
        const PlacedRows placed = placeCodes(*library, names, row, result.codes);
        report += args[i] + ": " + importSummary(result, placed) + "\n";
        row += placed.count;
    }
    if (auto error = saveFile(*library, path, names))
        return fail(error->path, error->reason);
    std::fputs(report.c_str(), stdout);
    return kExitOk;
}

} // namespace tavrel::cli
