#include "cli/Cli.h"
#include "cli/Commands.h"
#include "protocols/Decode.h"
#include "signal/ProntoConverter.h"

#include <cstdio>

namespace tavrel::cli {

namespace {

int runDecode(const Invocation& run)
{
    const Args& args = run.arguments();
    if (args.size() > 2)
        return run.wrongArguments("a Pronto code, or a library file and a row");
    if (args.size() == 2) {
        const auto record = openLibraryRow(run, args[0], args[1]);
        if (!record)
            return kExitFailed;
        std::printf("%s\n", decodeText(record->signal()).c_str());
        return kExitOk;
    }
    const auto input = textArgumentOrStandardInput(run);
    if (!input)
        return kExitFailed;
    const auto block = convertPronto(input->text);
    if (!block)
        return run.fail(input->origin, invalidProntoReason());
    std::printf("%s\n", decodeText(*block).c_str());
    return kExitOk;
}

constexpr std::string_view kForms[] = {"[TEXT]", "LIB.lir ROW"};

} // namespace

constinit const Command decodeCommand{
    .name = "decode",
    .forms = kForms,
    .summary = "the protocol and numbers of a code",
    .description =
        "Says which protocol a code is, with its numbers (\"NEC1  D=4  F=8\"), or \"no known\n"
        "protocol\": a Pronto learned code (TEXT, or standard input when there is none or it is\n"
        "\"-\"), or a library's record.",
    .options = {},
    .run = runDecode,
};

} // namespace tavrel::cli
