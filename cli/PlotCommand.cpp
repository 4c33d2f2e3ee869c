#include "cli/Cli.h"
#include "graph/WaveformSvg.h"
#include "signal/ProntoConverter.h"

#include <algorithm>
#include <cstdio>

namespace tavrel::cli {

namespace {

const char* const kUsage =
    "Usage: tavrel-cli plot (LIB.lir ROW | --pronto TEXT) -o FILE.svg\n"
    "Draws a record's code, or a Pronto learned code, as an SVG picture with a time axis in\n"
    "milliseconds.\n";

std::string caption(const SignalBlock& block, const std::string& name)
{
    char text[96];
    std::snprintf(text, sizeof text, "%.1f kHz", carrierKhz(block[0]));
    return name.empty() ? std::string(text) : name + "  " + text;
}

} // namespace

int runPlot(Args args)
{
    if (helpAsked(args, kUsage))
        return kExitOk;
    bool missing = false;
    const auto pronto = takeOption(args, "--pronto", "", missing);
    const auto output = takeOption(args, "--output", "-o", missing);
    if (missing)
        return usageError("an option is missing its value", kUsage);
    if (!output)
        return usageError("plot needs -o FILE.svg", kUsage);

    SignalBlock block{};
    std::string name;
    if (pronto) {
        if (!args.empty())
            return usageError("plot takes a library and row, or --pronto, not both", kUsage);
        const auto converted = convertPronto(*pronto);
        if (!converted)
            return fail("--pronto", invalidProntoReason());
        block = *converted;
    } else {
        if (args.size() != 2)
            return usageError("plot takes a library file and a row", kUsage);
        const auto record = openLibraryRow(args[0], args[1]);
        if (!record)
            return kExitFailed;
        std::copy_n(record->signal().begin(), kNameOffset, block.begin());
        name = recordName(*record->library, record->row);
    }
    return writeOutput(waveformSvg(block, caption(block, name)), output);
}

} // namespace tavrel::cli
