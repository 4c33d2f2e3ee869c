#include "cli/Cli.h"
#include "cli/Commands.h"
#include "cli/LibraryStore.h"
#include "cli/Shown.h"
#include "document/LibraryDocument.h"
#include "formats/Import.h"

#include <algorithm>
#include <cstdio>

namespace tavrel::cli {

namespace {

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
    const auto occupied = occupiedRowsOption(run);
    if (!occupied)
        return kExitUsage;
    const std::string& path = args[0];
    if (!checkLibraryTarget(run, path))
        return kExitFailed;
    // Every file is read whole before the library is touched. Of each file's codes a library's
    // worth is kept, the most an import can place; the rest are counted.
    std::vector<std::vector<NamedSignal>> kept(args.size() - 1);
    auto results = readCodeFiles(run, std::span(args).subspan(1), *format,
                                 [&kept](std::size_t file, NamedSignal&& code) {
                                     if (kept[file].size() < kRecordCount)
                                         kept[file].push_back(std::move(code));
                                 });
    if (!results)
        return kExitFailed;
    for (std::size_t i = 0; i < results->size(); ++i)
        (*results)[i].codes = std::move(kept[i]);

    std::string report;
    const int stored = storeInLibrary(run, path, [&](LibraryDocument& library) {
        // The rows the files' codes would cover one after another, as the window counts them:
        // any that holds something is refused unless the user said what to do with it.
        if (*occupied == OccupiedRows::Refuse) {
            std::vector<std::size_t> taken;
            std::size_t next = row;
            for (const ImportResult& result : *results) {
                const std::size_t span = std::min(result.codes.size(), kRecordCount - next);
                for (std::size_t r = next; r < next + span; ++r)
                    if (!library.isEmptyRow(r))
                        taken.push_back(r);
                next += span;
            }
            if (!taken.empty()) {
                run.fail(path, occupiedRefusal(taken));
                return false;
            }
        }
        const bool emptyRowsOnly = *occupied == OccupiedRows::FillEmpty;
        for (std::size_t i = 0; i < results->size(); ++i) {
            const ImportResult& result = (*results)[i];
            const PlacedRows placed = library.placeCodes(row, result.codes, emptyRowsOnly);
            report += args[i + 1] + ": " + importSummary(result, placed) + "\n";
            row += placed.span;
        }
        return true;
    });
    if (stored != kExitOk)
        return stored;
    std::fputs(shownLines(report).c_str(), stdout);
    return kExitOk;
}

constexpr std::string_view kForms[] = {
    "LIB.lir FILE... [--at ROW] [--from FORMAT] [--overwrite | --fill-empty]"};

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
    kOverwriteOption,
    kFillEmptyOption,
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
        "exist, and must otherwise be a library (262,144 bytes). Where rows the codes would go\n"
        "to already hold a code or a name, import names them and changes nothing, unless\n"
        "--overwrite (replace them) or --fill-empty (pass over them, storing into empty rows\n"
        "only) says what to do: the window's question, answered beforehand. The library is\n"
        "saved in one step: a file that cannot be read or holds no code leaves it untouched. A\n"
        "second import into the same folder waits for the first.",
    .options = kOptions,
    .run = runImport,
};

} // namespace tavrel::cli
