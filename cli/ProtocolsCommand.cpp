#include "cli/Cli.h"
#include "cli/Commands.h"
#include "cli/Shown.h"
#include "protocols/Table.h"

#include <cstdio>
#include <string>

namespace tavrel::cli {

namespace {

// "NEC1 (also NEC)", its parameters with their ranges and defaults, how it is told apart,
// its IRP: one block, and a blank line after it.
std::string protocolText(const protocols::TableEntry& entry)
{
    std::string text = entry.name;
    if (!entry.aliases.empty()) {
        text += " (also";
        for (std::size_t i = 0; i < entry.aliases.size(); ++i)
            text += (i == 0 ? " " : ", ") + entry.aliases[i];
        text += ")";
    }
    if (!entry.decodeAs.empty())
        text += ", decoded as " + entry.decodeAs;
    text += "\n";
    if (const irp::Protocol* protocol = entry.protocol()) {
        std::string params;
        for (const irp::ParameterSpec& parameter : protocol->parameters()) {
            params += (params.empty() ? " " : ", ") + parameter.name + "=" +
                      std::to_string(parameter.min) + ".." + std::to_string(parameter.max);
            if (parameter.hasDefault)
                params += " (default " + parameter.defaultText + ")";
        }
        text += "  parameters:" + (params.empty() ? std::string(" none") : params) + "\n";
    } else {
        text += "  not read: " + entry.parseError() + "\n";
    }
    if (!entry.apart.empty())
        text += "  " + entry.apart + "\n";
    text += "  irp: " + entry.irp + "\n";
    return text;
}

int runProtocols(const Invocation& run)
{
    if (run.arguments().size() > 1)
        return run.wrongArguments("at most one protocol name");
    if (run.arguments().size() == 1) {
        const std::string& name = run.arguments()[0];
        const protocols::TableEntry* entry = protocols::findTableProtocol(name);
        if (entry == nullptr)
            return run.fail(shown(name.substr(0, 40)),
                            "unknown protocol; tavrel-cli protocols lists them");
        std::fputs(protocolText(*entry).c_str(), stdout);
        return kExitOk;
    }
    std::string text;
    for (const protocols::TableEntry& entry : protocols::protocolTable())
        text += (text.empty() ? "" : "\n") + protocolText(entry);
    std::fputs(text.c_str(), stdout);
    return kExitOk;
}

constexpr std::string_view kForms[] = {"[PROTOCOL]"};

} // namespace

constinit const Command protocolsCommand{
    .name = "protocols",
    .forms = kForms,
    .summary = "the protocols Tavrel renders and decodes, with their numbers and IRP",
    .description =
        "Each protocol of the table (or only PROTOCOL, by its name or another name for it,\n"
        "regardless of case): its names, its parameters with their ranges and defaults, how it\n"
        "is told from the protocols whose signals it shares, and its definition in IRP\n"
        "notation.",
    .options = {},
    .run = runProtocols,
};

} // namespace tavrel::cli
