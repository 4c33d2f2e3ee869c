// tavrel-cli: the core of Tavrel from the command line, without a display.
#include "cli/Commands.h"
#include "cli/Help.h"

#include <malloc.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    using namespace tavrel::cli;
    // A run is short: memory it frees is kept for its next allocations rather than handed
    // back to the system, whose fresh pages cost a fault each (a third of converting a list).
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
    // Each of these prints the usage: on standard error after the problem when it is one.
    const auto usageError = [](const std::string& what, const std::string& why) {
        report({}, what, why);
        std::fputs(usageText().c_str(), stderr);
        return kExitUsage;
    };
    if (argc < 2)
        return usageError("COMMAND", "none given");
    const std::string first = argv[1];
    if (first == kHelpLong || first == kHelpShort) {
        std::fputs(usageText().c_str(), stdout);
        return kExitOk;
    }
    if (first == kVersionLong || first == kVersionShort) {
        std::fputs("tavrel-cli " TAVREL_VERSION "\n", stdout);
        return kExitOk;
    }
    // The man page's list of commands, which the build puts into the page's template.
    if (first == "--man") {
        std::fputs(manCommands().c_str(), stdout);
        return kExitOk;
    }
    if (first.size() > 1 && first[0] == '-')
        return usageError(first, "unknown option");
    if (const Command* command = findCommand(first))
        return runCommand(*command, Args(argv + 2, argv + argc));
    return usageError(first, "unknown command");
}
