#include "cli/Cli.h"
#include "cli/Commands.h"
#include "cli/LibraryStore.h"
#include "cli/Shown.h"
#include "document/LibraryDocument.h"
#include "formats/Import.h"

#include <cstdio>

namespace tavrel::cli {

namespace {

// What a file that holds no code is told; the same words as a reader's own.
constexpr const char* kNoCodes = "no named Pronto codes or LIRC remotes found";

// Every file read whole before the library is touched; std::nullopt after reporting the first
// that cannot be read or holds no code.
std::optional<std::vector<ImportResult>> readAllFiles(const Invocation& run)
{
    std::vector<ImportResult> results;
    const Args& args = run.arguments();
    for (std::size_t i = 1; i < args.size(); ++i) {
        ImportResult result = readCodesFile(args[i]);
        if (result.fileError) {
            run.fail(args[i], *result.fileError);
            return std::nullopt;
        }
        if (result.codes.empty()) {
            // The notes say why each line was no code, then the failure.
            const std::string summary = importSummary(result, {});
            for (std::size_t at = summary.find('\n'); at != std::string::npos;) {
                const std::size_t end = summary.find('\n', at + 1);
                run.note(args[i], summary.substr(at + 1, end - at - 1));
                at = end;
            }
            run.fail(args[i], kNoCodes);
            return std::nullopt;
        }
        results.push_back(std::move(result));
    }
    return results;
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
    if (!checkLibraryTarget(run, path))
        return kExitFailed;
    const auto results = readAllFiles(run);
    if (!results)
        return kExitFailed;

    std::string report;
    const int stored = storeInLibrary(run, path, [&](LibraryDocument& library) {
        for (std::size_t i = 0; i < results->size(); ++i) {
            const ImportResult& result = (*results)[i];
            const PlacedRows placed = library.placeCodes(row, result.codes);
            report += args[i + 1] + ": " + importSummary(result, placed) + "\n";
            row += placed.count;
        }
    });
    if (stored != kExitOk)
        return stored;
    std::fputs(shownLines(report).c_str(), stdout);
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
        "does; LIB.lir is made when it does not exist, and must otherwise be a library (262,144\n"
        "bytes). The library is saved in one step: a file that cannot be read or holds no code\n"
        "leaves it untouched. A second import into the same folder waits for the first.",
    .options = kOptions,
    .run = runImport,
};

} // namespace tavrel::cli
