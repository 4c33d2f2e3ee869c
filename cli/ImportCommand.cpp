#include "cli/Cli.h"
#include "cli/Commands.h"
#include "cli/Shown.h"
#include "document/LibraryDocument.h"
#include "formats/Import.h"
#include "library/SaveLock.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>

namespace tavrel::cli {

namespace {

// How long an import waits for another save into the library's folder to end.
constexpr std::chrono::milliseconds kLockPatience{2000};

bool exists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 || errno != ENOENT;
}

// The library at `path`, or a new one where there is no file; nullptr after reporting.
std::unique_ptr<LibraryDocument> openOrNew(const Invocation& run, const std::string& path)
{
    auto library = std::make_unique<LibraryDocument>();
    if (exists(path)) {
        if (auto error = library->open(path, FileSize::Exact)) {
            run.fail(error->path, error->reason);
            return nullptr;
        }
    }
    return library;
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
    const auto format = formatOption(run, "--from", FormatUse::Import);
    if (!format)
        return kExitUsage;
    const std::string& path = args[0];
    if (standardOutputIs(path))
        return run.fail("standard output", isTheLibrary("standard output", path));
    // A file given in the library's place (the arguments swapped) is refused before anything
    // else is read.
    if (!openOrNew(run, path))
        return kExitFailed;
    // Every file is read whole before the library is touched.
    const auto results = readCodeFiles(run, std::span(args).subspan(1), *format);
    if (!results)
        return kExitFailed;

    // From reading the library to its save no other import may save into its folder: both
    // imports' codes then land, the second on top of the first.
    const SaveLock lock(path, kLockPatience);
    if (!lock.failure().empty())
        return run.fail(path, lock.failure());
    const auto library = openOrNew(run, path);
    if (!library)
        return kExitFailed;
    std::string report;
    for (std::size_t i = 0; i < results->size(); ++i) {
        const ImportResult& result = (*results)[i];
        const PlacedRows placed = library->placeCodes(row, result.codes);
        report += args[i + 1] + ": " + importSummary(result, placed) + "\n";
        row += placed.count;
    }
    if (auto error = library->saveAs(path))
        return run.fail(error->path, error->reason);
    std::fputs(shownLines(report).c_str(), stdout);
    return kExitOk;
}

constexpr std::string_view kForms[] = {"LIB.lir FILE... [--at ROW] [--from FORMAT]"};

constexpr Option kOptions[] = {
    {.longName = "--at",
     .shortName = "",
     .valueName = "ROW",
     .help = "the row the first code goes to (0 when not given)"},
    {.longName = "--from",
     .shortName = "",
     .valueName = "FORMAT",
     .help = "the form every FILE is read in, told by its content when not given",
     .choices = importFormatIds},
};

} // namespace

constinit const Command importCommand{
    .name = "import",
    .forms = kForms,
    .summary = "files of codes into a library",
    .description =
        "Reads files of codes in any form Tavrel reads (told apart by their content, or as\n"
        "--from says; \"-\" is standard input) and stores their codes and names in LIB.lir from\n"
        "ROW (0 by default) down, as the window's import does; LIB.lir is made when it does not\n"
        "exist, and must otherwise be a library (262,144 bytes). The library is saved in one\n"
        "step: a file that cannot be read or holds no code leaves it untouched. A second import\n"
        "into the same folder waits for the first.",
    .options = kOptions,
    .run = runImport,
};

} // namespace tavrel::cli
