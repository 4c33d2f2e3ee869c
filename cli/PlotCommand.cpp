#include "cli/Cli.h"
#include "cli/Commands.h"
#include "graph/WaveformSvg.h"
#include "signal/ProntoConverter.h"

#include <algorithm>
#include <cstdio>

namespace tavrel::cli {

namespace {

std::string caption(const SignalBlock& block, const std::string& name)
{
    char text[96];
    std::snprintf(text, sizeof text, "%.1f kHz", carrierKhz(block[0]));
    return name.empty() ? std::string(text) : name + "  " + text;
}

int runPlot(const Invocation& run)
{
    const Args& args = run.arguments();
    SignalBlock block{};
    std::string name;
    if (const auto& pronto = run.option("--pronto")) {
        if (!args.empty())
            return run.wrongArguments("a library file and a row, or --pronto, not both");
        const auto converted = convertPronto(*pronto);
        if (!converted)
            return run.fail("--pronto", invalidProntoReason());
        block = *converted;
    } else {
        if (args.size() != 2)
            return run.wrongArguments("a library file and a row");
        const auto record = openLibraryRow(run, args[0], args[1]);
        if (!record)
            return kExitFailed;
        std::copy_n(record->signal().begin(), kNameOffset, block.begin());
        name = recordName(*record->library, record->row);
    }
    return writeOutput(run, waveformSvg(block, caption(block, name)), run.option("--output"));
}

constexpr std::string_view kForms[] = {"LIB.lir ROW -o FILE.svg", "--pronto TEXT -o FILE.svg"};

constexpr Option kOptions[] = {
    {.longName = "--pronto",
     .shortName = "",
     .valueName = "TEXT",
     .help = "the Pronto learned code to draw, in place of a library's record"},
    {.longName = "--output",
     .shortName = "-o",
     .valueName = "FILE.svg",
     .help = "the picture to write",
     .required = true},
};

} // namespace

constinit const Command plotCommand{
    .name = "plot",
    .forms = kForms,
    .summary = "a code's waveform as an SVG picture",
    .description = "Draws a record's code, or a Pronto learned code, as an SVG picture with a "
                   "time axis in\nmilliseconds.",
    .options = kOptions,
    .run = runPlot,
};

} // namespace tavrel::cli
