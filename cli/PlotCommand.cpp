#include "cli/Cli.h"
#include "cli/Commands.h"
#include "cli/Shown.h"
#include "graph/WaveformSvg.h"
#include "signal/ProntoConverter.h"
#include "signal/Windows1252.h"

#include <algorithm>
#include <cstdio>

namespace tavrel::cli {

namespace {

// The picture's title: the name as a terminal would show it, and the carrier.
std::string caption(const SignalBlock& block, const std::string& ansiName)
{
    char text[96];
    std::snprintf(text, sizeof text, "%.1f kHz", carrierKhz(block[0]));
    return ansiName.empty() ? std::string(text) : shown(utf8FromAnsi(ansiName)) + "  " + text;
}

// A block with no element after its carrier draws a flat line: there is nothing to plot.
bool holdsElements(const SignalBlock& block)
{
    return std::any_of(block.begin() + 1, block.end(), [](std::uint8_t b) { return b != 0; });
}

int runPlot(const Invocation& run)
{
    const Args& args = run.arguments();
    SignalBlock block{};
    std::string name;
    std::string library;
    if (const auto& pronto = run.option("--pronto")) {
        if (!args.empty())
            return run.wrongArguments("a library file and a row, or --pronto, not both");
        const auto converted = convertPronto(*pronto);
        if (!converted)
            return run.fail("--pronto", invalidProntoReason());
        block = *converted;
        if (!holdsElements(block))
            return run.fail("--pronto", "holds no code to draw");
    } else {
        if (args.size() != 2)
            return run.wrongArguments("a library file and a row");
        const auto record = openLibraryRow(run, args[0], args[1]);
        if (!record)
            return kExitFailed;
        std::copy_n(record->signal().begin(), kNameOffset, block.begin());
        if (!holdsElements(block))
            return run.fail(args[0] + " row " + std::to_string(record->row),
                            "holds no code to draw");
        name = recordName(*record->library, record->row);
        library = args[0];
    }
    return writeOutput(run, waveformSvg(block, caption(block, name)), run.option("--output"),
                       library);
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
     .help = "the picture to write, \"-\" for standard output",
     .required = true},
};

} // namespace

constinit const Command plotCommand{
    .name = "plot",
    .forms = kForms,
    .summary = "a code's waveform as an SVG picture",
    .description = "Draws a record's code, or a Pronto learned code, as an SVG picture with a "
                   "time axis in\nmilliseconds. A row without a code is an error.",
    .options = kOptions,
    .run = runPlot,
};

} // namespace tavrel::cli
