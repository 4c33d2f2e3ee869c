#include "cli/Cli.h"
#include "cli/Commands.h"
#include "signal/ProntoConverter.h"

#include <cstdio>

namespace tavrel::cli {

namespace {

// One Pronto code as the 256 bytes of its block.
int convertText(const Invocation& run)
{
    if (run.arguments().size() > 1)
        return run.wrongArguments("one TEXT (quote it)");
    const auto input = textArgumentOrStandardInput(run);
    if (!input)
        return kExitFailed;
    const auto code = convertProntoCode(input->text);
    if (!code)
        return run.fail(input->origin, invalidProntoReason());
    for (const std::string& note : code->notes)
        run.note(input->origin, note);
    std::fputs(hexLines(code->block).c_str(), stdout);
    return kExitOk;
}

// The codes a conversion hands its writer at a time, where the writer takes batches.
constexpr std::size_t kBatchCodes = 4096;

// Files of codes read and written again in another form, with no library between.
int convertFiles(const Invocation& run)
{
    const auto to = formatOption(run, "--to", FormatUse::Export);
    const auto from = formatOption(run, "--from", FormatUse::Import);
    if (!to || !from)
        return kExitUsage;
    const Args& files = run.arguments();
    if (files.empty())
        return run.wrongArguments("at least one file of codes (\"-\" for standard input)");
    std::vector<std::string> origins;
    for (const std::string& file : files)
        origins.push_back(originOf(file));
    // The output is settled first: a refused one fails before any work.
    std::optional<Output> output = Output::beside(run, run.option("--output"), files);
    if (!output)
        return kExitFailed;
    ExportOptions options;
    if (const auto& remote = run.option("--remote"))
        options.remoteName = *remote;
    options.raw = run.flag("--raw");
    // Standard output, a pipe or a device takes the text as it is made; a file is replaced
    // whole at the end.
    if (output->inPlace())
        options.flush = [&output](std::string_view piece) { output->write(piece); };
    std::string text; // what a file is replaced with at the end
    const auto written = [&](const ExportResult& exported) {
        for (const std::string& note : exported.notes)
            writerNote(run, note);
        if (output->inPlace())
            output->write(exported.text);
        else
            text += exported.text;
    };

    // A writer that needs every code at once is given them at the end; any other a batch at
    // a time as they are read, so a long file's codes are never all held.
    const Format& format = **to;
    KeptCodes kept;
    std::vector<ExportCode> batch;
    std::size_t numbered = 0;
    const auto writeBatch = [&] {
        if (batch.empty())
            return;
        written(format.write(batch, options));
        options.continued = true;
        batch.clear();
    };
    // A file that cannot be read or holds no code is reported and passed over: the others'
    // codes are still written, and the run fails at the end.
    bool passedOver = false;
    std::size_t read = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::uint32_t placed = 0;
        const CodeSink sink = [&](NamedSignal&& code) {
            ++placed;
            if (format.writesWhole) {
                kept.keep(std::move(code), static_cast<std::uint32_t>(i), placed);
                return;
            }
            batch.push_back({std::move(code.signal), std::move(code.name), ++numbered,
                             origins[i] + ": code " + std::to_string(placed)});
            if (batch.size() == kBatchCodes)
                writeBatch();
        };
        const auto result = readCodeFile(run, files[i], *from, &sink);
        if (!result) {
            passedOver = true;
            continue;
        }
        ++read;
        for (const ImportNote& note : result->notes)
            run.note(origins[i], (note.line > 0 ? "line " + std::to_string(note.line) + ": " : "") +
                                     note.reason);
    }
    if (read == 0 && !options.continued)
        return kExitFailed; // nothing to write: an output is neither made nor replaced
    if (format.writesWhole)
        written(format.write(kept.codes(origins), options));
    else
        writeBatch();
    const int finished = output->finish(text);
    return passedOver ? kExitFailed : finished;
}

int runConvert(const Invocation& run)
{
    if (run.option("--to"))
        return convertFiles(run);
    for (const std::string_view option : {"--from", "--output", "--remote", "--raw"})
        if (run.option(option))
            return run.usageError(option, "only with --to");
    return convertText(run);
}

constexpr std::string_view kForms[] = {
    "[TEXT]",
    "--to FORMAT [--from FORMAT] [--remote NAME] [--raw] [-o FILE] FILE...",
};

constexpr Option kOptions[] = {
    {.longName = "--to",
     .shortName = "",
     .valueName = "FORMAT",
     .help = "the form the codes of the FILEs are written in",
     .choices = exportFormatIds},
    {.longName = "--from",
     .shortName = "",
     .valueName = "FORMAT",
     .help = "the form every FILE is read in, told by its content when not given",
     .choices = importFormatIds},
    kRemoteOption,
    kRawOption,
    kOutputOption,
};

} // namespace

constinit const Command convertCommand{
    .name = "convert",
    .forms = kForms,
    .summary = "a Pronto code as its block, or files of codes into another form",
    .description =
        "Without --to, converts a Pronto learned code (TEXT, or standard input when there is\n"
        "none or it is \"-\") as Tavrel's \"Convert\" does and prints the block: 16 lines of 16\n"
        "bytes in hex. With --to, reads every FILE (\"-\" is standard input) as import does and\n"
        "writes all their codes, in order, in FORMAT to standard output or to FILE, with no\n"
        "library between: as many codes as the files hold, none cut to fit a library's rows.\n"
        "A LIRC file holds one remote per carrier, so codes of several carriers come out\n"
        "grouped by carrier. The output may not be one of the FILEs; a terminal, a pipe or\n"
        "/dev/stdout is written to, never replaced. A FILE that cannot be read or holds no code\n"
        "is reported and passed over: the other FILEs' codes are still written, and convert\n"
        "exits 1 at the end; where no FILE holds a code, nothing is written.",
    .options = kOptions,
    .run = runConvert,
};

} // namespace tavrel::cli
