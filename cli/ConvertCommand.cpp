#include "cli/Cli.h"
#include "cli/Commands.h"
#include "signal/ProntoConverter.h"

#include <cstdio>

namespace tavrel::cli {

namespace {

int runConvert(const Invocation& run)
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

constexpr std::string_view kForms[] = {"[TEXT]"};

} // namespace

constinit const Command convertCommand{
    .name = "convert",
    .forms = kForms,
    .summary = "a Pronto learned code as the 256 bytes of its block",
    .description =
        "Converts a Pronto learned code (TEXT, or standard input when there is none or it is\n"
        "\"-\") as Tavrel's \"Convert\" does and prints the block: 16 lines of 16 bytes in hex.",
    .options = {},
    .run = runConvert,
};

} // namespace tavrel::cli
