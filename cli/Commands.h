// The command table of tavrel-cli: every command it knows, in the order its usage lists them.
// Adding a command is one file that declares it and one entry here.
#pragma once

#include "cli/Command.h"

#include <span>
#include <string_view>

namespace tavrel::cli {

// Each declared in its own file, beside its run function.
extern const Command convertCommand;
extern const Command decodeCommand;
extern const Command listCommand;
extern const Command protocolsCommand;
extern const Command showCommand;
extern const Command importCommand;
extern const Command exportCommand;
extern const Command plotCommand;
extern const Command renderCommand;
extern const Command driversCommand;
extern const Command learnCommand;
extern const Command sendCommand;
extern const Command helpCommand;

std::span<const Command* const> commands();
// The command of that name, or nullptr.
const Command* findCommand(std::string_view name);

} // namespace tavrel::cli
