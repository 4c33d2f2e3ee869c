#include "cli/Cli.h"
#include "cli/Commands.h"
#include "document/LibraryDocument.h"
#include "formats/Import.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

namespace tavrel::cli {

namespace {

bool exists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 || errno != ENOENT;
}

int runImport(const Invocation& run)
{
    const Args& args = run.arguments();
    if (args.size() < 2)
        return run.wrongArguments("a library file and at least one file of codes");

    std::size_t row = 0;
    if (const auto& at = run.option("--at")) {
        const auto parsed = parseRow(run, *at);
        if (!parsed)
            return kExitFailed;
        row = *parsed;
    }
    const std::string& path = args[0];
    auto library = std::make_unique<LibraryDocument>();
    if (exists(path)) {
        if (auto error = library->open(path))
            return run.fail(error->path, error->reason);
    }

    std::string report;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const ImportResult result = readCodesFile(args[i]);
        if (result.fileError)
            return run.fail(args[i], *result.fileError);
        const PlacedRows placed = library->placeCodes(row, result.codes);
        report += args[i] + ": " + importSummary(result, placed) + "\n";
        row += placed.count;
    }
    if (auto error = library->saveAs(path))
        return run.fail(error->path, error->reason);
    std::fputs(report.c_str(), stdout);
    return kExitOk;
}

constexpr std::string_view kForms[] = {"LIB.lir FILE... [--at ROW]"};

constexpr Option kOptions[] = {
    {.longName = "--at",
     .shortName = "",
     .valueName = "ROW",
     .help = "the row the first code goes to (0 when not given)"},
};

} // namespace

constinit const Command importCommand{
    .name = "import",
    .forms = kForms,
    .summary = "named Pronto lists and LIRC remotes into a library",
    .description =
        "Reads named Pronto lists and LIRC remote files (told apart by their content) and stores\n"
        "their codes and names in LIB.lir from ROW (0 by default) down, as the window's import\n"
        "does; LIB.lir is made when it does not exist. The library is saved in one step: a file\n"
        "that cannot be read leaves it untouched.",
    .options = kOptions,
    .run = runImport,
};

} // namespace tavrel::cli
