// What tavrel-cli says about itself, all read from the command table: the usage, each
// command's help, and the list of commands in its man page.
#pragma once

#include "cli/Command.h"

#include <string>
#include <string_view>

namespace tavrel::cli {

inline constexpr std::string_view kVersionLong = "--version";
inline constexpr std::string_view kVersionShort = "-V";

// The usage of tavrel-cli: how it is called and one line for each command.
std::string usageText();
// "Usage: tavrel-cli NAME FORM", one line for each way to call the command.
std::string usageLines(const Command& command);
// The usage lines, the description and the options.
std::string helpText(const Command& command);
// The man page's COMMANDS section in roff: each command's forms, description and options.
std::string manCommands();

} // namespace tavrel::cli
