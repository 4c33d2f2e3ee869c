// A tavrel-cli command as it declares itself, once: its name, how it is called, what it does
// and its options. The usage, each command's help, the man page and the option parsing all
// read this declaration, so a command's words live in its own file and nowhere else.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel::cli {

enum Status { kExitOk = 0, kExitFailed = 1, kExitUsage = 2 };

// The words a command was given after its name.
using Args = std::vector<std::string>;

// An option that takes a value ("--at ROW"), or a flag that takes none ("--raw").
struct Option {
    std::string_view longName;  // "--at"
    std::string_view shortName; // "-o", or empty
    std::string_view valueName; // "ROW"; empty for a flag
    std::string_view help;      // one line, lower case, no full stop
    bool required = false;
    // The values the option takes, when the command keeps that list itself; the help shows it.
    std::vector<std::string> (*choices)() = nullptr;
};

class Invocation;

struct Command {
    std::string_view name;
    // The ways to call it, each the words after "tavrel-cli NAME": "LIB.lir FILE... [--at ROW]".
    std::span<const std::string_view> forms;
    std::string_view summary;     // the command list's line: lower case, no full stop
    std::string_view description; // whole sentences, lines of at most 90 characters
    std::span<const Option> options;
    int (*run)(const Invocation&);
    // More of the description, made from a table of the core's when the help is shown (the
    // protocols render takes): lines of at most 90 characters; null for none.
    std::string (*details)() = nullptr;
};

// Every command's --help (and -h): it takes no value, so it is no Option.
inline constexpr std::string_view kHelpLong = "--help";
inline constexpr std::string_view kHelpShort = "-h";

// The one way tavrel-cli tells of a problem: "tavrel-cli: COMMAND: WHAT: WHY" on standard
// error, or "tavrel-cli: WHAT: WHY" when no command is chosen yet (`command` empty). Control
// characters in WHAT and WHY are shown escaped (cli/Shown.h), so the message is one line.
void report(std::string_view command, std::string_view what, std::string_view why);

// One run of a command: the arguments the user gave it, options taken out, and its name for
// every message.
class Invocation {
public:
    Invocation(const Command& command, Args arguments,
               std::vector<std::optional<std::string>> values);

    const Command& command() const { return command_; }
    // The arguments that are no option, in order; "-" and everything after "--" among them.
    const Args& arguments() const { return arguments_; }
    // The value of a declared option by its long name; std::nullopt when not given (a flag
    // given has an empty value).
    const std::optional<std::string>& option(std::string_view longName) const;
    bool flag(std::string_view longName) const { return option(longName).has_value(); }

    // Reports WHAT: WHY and returns kExitFailed.
    int fail(std::string_view what, std::string_view why) const;
    // Reports WHAT: WHY, then the command's usage lines; returns kExitUsage.
    int usageError(std::string_view what, std::string_view why) const;
    // A usage error about the number of arguments: "2 arguments: takes one TEXT (quote it)".
    int wrongArguments(std::string_view takes) const;
    // Reports WHAT: WHY as a note beside a result; the command goes on.
    void note(std::string_view what, std::string_view why) const;

private:
    const Command& command_;
    Args arguments_;
    std::vector<std::optional<std::string>> values_; // one for each of command_.options
};

// Parses `args` by the command's declaration and runs it. --help anywhere before "--" prints
// the help instead; an unknown option, an option given twice, one without its value, a flag
// given one and a required one left out are usage errors that name it.
int runCommand(const Command& command, const Args& args);

} // namespace tavrel::cli
