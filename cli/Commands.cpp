#include "cli/Commands.h"

#include <algorithm>

namespace tavrel::cli {

namespace {

constinit const Command* const kCommands[] = {
    &convertCommand, &decodeCommand, &renderCommand, &protocolsCommand, &listCommand,
    &showCommand,    &importCommand, &exportCommand, &plotCommand,      &driversCommand,
    &learnCommand,   &sendCommand,   &helpCommand,
};

} // namespace

std::span<const Command* const> commands()
{
    return kCommands;
}

const Command* findCommand(std::string_view name)
{
    const auto found = std::find_if(std::begin(kCommands), std::end(kCommands),
                                    [&](const Command* c) { return c->name == name; });
    return found == std::end(kCommands) ? nullptr : *found;
}

} // namespace tavrel::cli
