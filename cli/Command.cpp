#include "cli/Command.h"

#include "cli/Cli.h"
#include "cli/Help.h"
#include "cli/Shown.h"
#include "signal/Sizes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>

namespace tavrel::cli {

void report(std::string_view command, std::string_view what, std::string_view why)
{
    std::string line = "tavrel-cli: ";
    if (!command.empty())
        line.append(command).append(": ");
    line.append(shown(what)).append(": ").append(shown(why)).append("\n");
    std::fputs(line.c_str(), stderr);
}

Invocation::Invocation(const Command& command, Args arguments,
                       std::vector<std::optional<std::string>> values)
    : command_(command)
    , arguments_(std::move(arguments))
    , values_(std::move(values))
{
}

const std::optional<std::string>& Invocation::option(std::string_view longName) const
{
    for (std::size_t i = 0; i < command_.options.size(); ++i)
        if (command_.options[i].longName == longName)
            return values_[i];
    throw std::logic_error(std::string(command_.name) + " declares no " + std::string(longName));
}

int Invocation::fail(std::string_view what, std::string_view why) const
{
    report(command_.name, what, why);
    return kExitFailed;
}

int Invocation::usageError(std::string_view what, std::string_view why) const
{
    report(command_.name, what, why);
    std::fputs(usageLines(command_).c_str(), stderr);
    return kExitUsage;
}

int Invocation::wrongArguments(std::string_view takes) const
{
    const std::size_t count = arguments_.size();
    const std::string given = count == 0   ? "no argument"
                              : count == 1 ? "1 argument"
                                           : std::to_string(count) + " arguments";
    return usageError(given, "takes " + std::string(takes));
}

void Invocation::note(std::string_view what, std::string_view why) const
{
    report(command_.name, what, why);
}

namespace {

// Reports a problem with the words given before the command runs; returns kExitUsage.
int usageError(const Command& command, std::string_view what, std::string_view why)
{
    return Invocation(command, {}, {}).usageError(what, why);
}

bool isOption(const std::string& word)
{
    return word.size() > 1 && word[0] == '-';
}

// Why standard output may not be written: it goes into the file standard input reads, or into
// a library (`>> other.lir`), which any command's text would make no library (the library one
// of `arguments` names, where one does). Nothing where it may.
std::optional<std::string> outputIntoALibrary(const Args& arguments)
{
    struct stat out {};
    if (::fstat(STDOUT_FILENO, &out) != 0 || !S_ISREG(out.st_mode))
        return std::nullopt;
    // Nor into the file standard input reads (`< codes.txt >> codes.txt`), whichever command.
    struct stat in {};
    if (::fstat(STDIN_FILENO, &in) == 0 && S_ISREG(in.st_mode) && in.st_dev == out.st_dev &&
        in.st_ino == out.st_ino)
        return "is the file standard input reads";
    if (static_cast<std::uint64_t>(out.st_size) != kLibraryFileSize)
        return std::nullopt;
    for (const std::string& argument : arguments) {
        struct stat named {};
        if (::stat(argument.c_str(), &named) == 0 && named.st_dev == out.st_dev &&
            named.st_ino == out.st_ino)
            return isTheLibrary("standard output", argument);
    }
    return "is a library (262,144 bytes): a text is never written over one";
}

} // namespace

int runCommand(const Command& command, const Args& args)
{
    if (std::any_of(args.begin(), std::find(args.begin(), args.end(), "--"),
                    [](const std::string& a) { return a == kHelpLong || a == kHelpShort; })) {
        std::fputs(helpText(command).c_str(), stdout);
        return kExitOk;
    }

    const std::span<const Option> options = command.options;
    std::vector<std::optional<std::string>> values(options.size());
    Args arguments;
    bool optionsEnded = false;
    for (auto it = args.begin(); it != args.end(); ++it) {
        if (optionsEnded || !isOption(*it)) {
            arguments.push_back(*it);
            continue;
        }
        if (*it == "--") {
            optionsEnded = true;
            continue;
        }
        // "--name=VALUE" holds its value; "--name VALUE" and "-n VALUE" take the next word.
        const std::size_t equals = it->starts_with("--") ? it->find('=') : std::string::npos;
        const std::string name = it->substr(0, equals);
        const auto found = std::find_if(options.begin(), options.end(), [&](const Option& o) {
            return name == o.longName || (!o.shortName.empty() && name == o.shortName);
        });
        if (found == options.end())
            return usageError(command, name, "unknown option");
        const Option& option = *found;
        auto& value = values[static_cast<std::size_t>(found - options.begin())];
        if (value)
            return usageError(command, option.longName, "given twice");
        if (option.valueName.empty() && equals != std::string::npos)
            return usageError(command, option.longName, "takes no value");
        if (option.valueName.empty())
            value = std::string();
        else if (equals != std::string::npos)
            value = it->substr(equals + 1);
        else if (std::next(it) != args.end())
            value = *++it;
        else
            return usageError(command, option.longName,
                              "needs a value (" + std::string(option.valueName) + ")");
    }
    for (std::size_t i = 0; i < options.size(); ++i)
        if (options[i].required && !values[i])
            return usageError(command, options[i].longName, "required");
    const Invocation run(command, std::move(arguments), std::move(values));
    if (const auto refusal = outputIntoALibrary(run.arguments()))
        return run.fail("standard output", *refusal);
    const int status = command.run(run);
    // Output that never reached its place (a full disk) is a failure too; a command that
    // failed has said so already.
    errno = 0;
    if (status == kExitOk && (std::fflush(stdout) != 0 || std::ferror(stdout) != 0))
        return run.fail("standard output", errno != 0 ? std::strerror(errno) : "write failed");
    return status;
}

} // namespace tavrel::cli
