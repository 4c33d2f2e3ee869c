#include "cli/Commands.h"
#include "cli/Help.h"

#include <cstdio>

namespace tavrel::cli {

namespace {

int runHelp(const Invocation& run)
{
    const Args& args = run.arguments();
    if (args.size() > 1)
        return run.wrongArguments("at most one COMMAND");
    if (args.empty()) {
        std::fputs(usageText().c_str(), stdout);
        return kExitOk;
    }
    const Command* command = findCommand(args[0]);
    if (!command)
        return run.usageError(args[0], "unknown command");
    std::fputs(helpText(*command).c_str(), stdout);
    return kExitOk;
}

constexpr std::string_view kForms[] = {"[COMMAND]"};

} // namespace

constinit const Command helpCommand{
    .name = "help",
    .forms = kForms,
    .summary = "a command's arguments and options, or this list",
    .description = "Prints the help of COMMAND, or the list of commands when there is none.",
    .options = {},
    .run = runHelp,
};

} // namespace tavrel::cli
