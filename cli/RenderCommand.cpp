#include "cli/Cli.h"
#include "cli/Commands.h"
#include "formats/NamedCode.h"
#include "formats/ProntoList.h"
#include "formats/Registry.h"
#include "protocols/Render.h"

#include <algorithm>
#include <memory>

namespace tavrel::cli {

namespace {

// The values of --to come from the format table.
std::vector<std::string> formatNames()
{
    std::vector<std::string> names;
    for (std::string_view id : formatIds(FormatUse::Export))
        names.emplace_back(id);
    return names;
}

// The protocols and their parameters, one a line, from the renderer's own list.
std::string protocolLines()
{
    std::size_t width = 0;
    for (const RenderProtocol& protocol : renderProtocols())
        width = std::max(width, protocol.name.size());
    std::string text = "Protocols and their numbers ([optional]):\n";
    for (const RenderProtocol& protocol : renderProtocols()) {
        std::string name(protocol.name);
        name.resize(width, ' ');
        text += "  " + name + "  " + protocol.paramsText() + "\n";
    }
    return text;
}

// The code in the format, named after the code, through the format's writer.
std::string exported(const Invocation& run, const Format& format, const RenderResult& rendered)
{
    const ExportCode code{rendered.code->signal(), recordNameOf(rendered.name), 1, rendered.name};
    const ExportResult result = format.write(std::span(&code, 1), ExportOptions{});
    for (const std::string& note : result.notes)
        run.note(rendered.name, note);
    return result.text;
}

int runRender(const Invocation& run)
{
    const Args& args = run.arguments();
    if (args.empty())
        return run.wrongArguments("a protocol and its numbers (NAME=VALUE)");
    const Format* format = nullptr;
    if (const auto& to = run.option("--to")) {
        const FormatChoice choice = findFormat(*to, FormatUse::Export);
        if (choice.format == nullptr)
            return run.usageError("--to " + *to, choice.error);
        format = choice.format;
    }
    std::vector<RenderParamText> params;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::size_t equals = args[i].find('=');
        if (equals == std::string::npos || equals == 0)
            return run.usageError(args[i], "not NAME=VALUE");
        params.emplace_back(args[i].substr(0, equals), args[i].substr(equals + 1));
    }
    const RenderResult rendered = renderCodeText(args[0], params);
    if (!rendered.code && rendered.error.starts_with("unknown protocol"))
        return run.fail(args[0], rendered.error + "; \"tavrel-cli help render\" lists them");
    if (!rendered.code)
        return run.fail(args[0], rendered.error);
    const std::string text =
        format != nullptr
            ? exported(run, *format, rendered)
            : prontoText(rendered.code->carrierHz, rendered.code->once, rendered.code->repeat) +
                  "\n";
    return writeOutput(run, text, run.option("--output"));
}

constexpr std::string_view kForms[] = {"PROTOCOL NAME=VALUE... [--to FORMAT] [-o FILE]"};

constexpr Option kOptions[] = {
    {.longName = "--to",
     .shortName = "",
     .valueName = "FORMAT",
     .help = "the export format to write the code in (a Pronto learned code when not given)",
     .choices = formatNames},
    kOutputOption,
};

} // namespace

constinit const Command renderCommand{
    .name = "render",
    .forms = kForms,
    .summary = "a code made from its protocol and numbers",
    .description =
        "Makes the code a protocol sends for its numbers (decimal; a number left out takes its\n"
        "default, T = 0) and prints it as one Pronto learned code: the first frame in the once\n"
        "part, one repeat in the repeat part, on the carrier word nearest the protocol's.\n"
        "Protocol and number names are taken regardless of case. An unknown protocol or a\n"
        "number out of its range fails with the range.",
    .options = kOptions,
    .run = runRender,
    .details = protocolLines,
};

} // namespace tavrel::cli
