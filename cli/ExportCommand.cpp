#include "cli/Cli.h"
#include "cli/Commands.h"
#include "formats/Registry.h"

namespace tavrel::cli {

namespace {

int runExport(const Invocation& run)
{
    const std::string& formatName = *run.option("--format");
    const FormatChoice choice = findFormat(formatName, FormatUse::Export);
    if (choice.format == nullptr)
        return run.usageError("--format " + formatName, choice.error);
    if (run.arguments().size() != 1)
        return run.wrongArguments("one library file");
    const std::string& path = run.arguments()[0];
    const auto library = openLibrary(run, path);
    if (!library)
        return kExitFailed;
    ExportOptions options;
    if (const auto& remote = run.option("--remote"))
        options.remoteName = *remote;
    options.raw = run.flag("--raw");
    const ExportResult exported =
        writeLibrary(*choice.format, *library, recordNames(*library), options);
    for (const std::string& note : exported.notes)
        run.note(path, note);
    return writeOutput(run, exported.text, run.option("--output"), path);
}

constexpr std::string_view kForms[] = {"LIB.lir --format FORMAT [--remote NAME] [--raw] [-o FILE]"};

constexpr Option kOptions[] = {
    {.longName = "--format",
     .shortName = "-f",
     .valueName = "FORMAT",
     .help = "the form the codes are written in",
     .required = true,
     .choices = exportFormatIds},
    kRemoteOption,
    kRawOption,
    kOutputOption,
};

} // namespace

constinit const Command exportCommand{
    .name = "export",
    .forms = kForms,
    .summary = "a library's codes as text",
    .description =
        "Writes every record that holds a code, with its name, in FORMAT, to standard output or\n"
        "to FILE. FILE may not be the library itself; a terminal, a pipe or /dev/stdout is\n"
        "written to, never replaced. A LIRC file holds one remote per carrier: a protocol\n"
        "remote where every code of it is one protocol and device and LIRC sends it back as\n"
        "the codes are, else (and with --raw) raw codes.",
    .options = kOptions,
    .run = runExport,
};

} // namespace tavrel::cli
