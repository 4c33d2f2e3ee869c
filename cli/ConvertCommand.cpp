#include "cli/Cli.h"
#include "signal/ProntoConverter.h"

#include <cstdio>

namespace tavrel::cli {

namespace {

const char* const kUsage =
    "Usage: tavrel-cli convert [TEXT]\n"
    "Converts a Pronto learned code (TEXT, or standard input when there is none) as Tavrel's\n"
    "\"Convert\" does and prints the block: 16 lines of 16 bytes in hex.\n";

} // namespace

int runConvert(Args args)
{
    if (helpAsked(args, kUsage))
        return kExitOk;
    if (args.size() > 1)
        return usageError("convert takes one TEXT (quote it)", kUsage);
    const std::string text = args.empty() ? readStandardInput() : args[0];
    const auto code = convertProntoCode(text);
    if (!code) {
        std::fprintf(stderr, "tavrel-cli: %s\n", invalidProntoReason().c_str());
        return kExitFailed;
    }
    if (code->cut())
        std::fprintf(stderr, "tavrel-cli: %s\n", code->cutNote().c_str());
    std::fputs(hexLines(code->block).c_str(), stdout);
    return kExitOk;
}

} // namespace tavrel::cli
