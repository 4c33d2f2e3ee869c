#include "cli/Cli.h"
#include "cli/Commands.h"
#include "formats/Import.h"

#include <utility>

namespace tavrel::cli {

namespace {

// The values of --format: the one place that lists them, for the help and the check below.
constexpr std::pair<std::string_view, ExportFormat> kFormats[] = {
    {"pronto", ExportFormat::Pronto},
    {"lirc", ExportFormat::Lirc},
};

std::vector<std::string> formatNames()
{
    std::vector<std::string> names;
    for (const auto& [name, format] : kFormats)
        names.emplace_back(name);
    return names;
}

std::optional<ExportFormat> formatNamed(std::string_view name)
{
    for (const auto& [known, format] : kFormats)
        if (name == known)
            return format;
    return std::nullopt;
}

int runExport(const Invocation& run)
{
    const std::string& formatName = *run.option("--format");
    const auto format = formatNamed(formatName);
    if (!format) {
        std::string known;
        for (const std::string& name : formatNames())
            known += (known.empty() ? "" : ", ") + name;
        return run.usageError("--format " + formatName, "not one of " + known);
    }
    if (run.arguments().size() != 1)
        return run.wrongArguments("one library file");
    const auto library = openLibrary(run, run.arguments()[0]);
    if (!library)
        return kExitFailed;
    return writeOutput(run, exportCodes(*library, recordNames(*library), *format),
                       run.option("--output"));
}

constexpr std::string_view kForms[] = {"LIB.lir --format FORMAT [-o FILE]"};

constexpr Option kOptions[] = {
    {.longName = "--format",
     .shortName = "-f",
     .valueName = "FORMAT",
     .help = "the form the codes are written in",
     .required = true,
     .choices = formatNames},
    {.longName = "--output",
     .shortName = "-o",
     .valueName = "FILE",
     .help = "the file to write (standard output when not given)"},
};

} // namespace

constinit const Command exportCommand{
    .name = "export",
    .forms = kForms,
    .summary = "a library's codes as text",
    .description =
        "Writes every record that holds a code, with its name, in FORMAT (a named Pronto list or\n"
        "a LIRC remote with raw codes), to standard output or to FILE.",
    .options = kOptions,
    .run = runExport,
};

} // namespace tavrel::cli
