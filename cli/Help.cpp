#include "cli/Help.h"

#include "cli/Commands.h"

#include <algorithm>
#include <cctype>

namespace tavrel::cli {

namespace {

std::string padded(std::string text, std::size_t width)
{
    text.resize(std::max(width, text.size()), ' ');
    return text;
}

// "-o, --output FILE", "    --at ROW" or "    --raw".
std::string optionTag(const Option& option)
{
    std::string tag = option.shortName.empty() ? "    " : std::string(option.shortName) + ", ";
    tag.append(option.longName);
    return option.valueName.empty() ? tag : tag.append(" ").append(option.valueName);
}

std::string optionHelp(const Option& option)
{
    std::string help(option.help);
    if (option.choices) {
        const auto choices = option.choices();
        for (std::size_t i = 0; i < choices.size(); ++i)
            help += (i == 0 ? ": " : i + 1 == choices.size() ? " or " : ", ") + choices[i];
    }
    if (option.required)
        help += " (required)";
    return help;
}

// Text as roff reads it literally: backslashes and hyphens escaped, no line taken for a
// request.
std::string roff(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
        if ((c == '.' || c == '\'') && (out.size() == 1 || out[out.size() - 2] == '\n'))
            out.insert(out.size() - 1, "\\&");
    }
    return out;
}

// A synopsis in roff: options bold, placeholders (words in capitals, such as LIB.lir) italic.
std::string roffForm(std::string_view form)
{
    std::string out;
    std::size_t i = 0;
    while (i < form.size()) {
        const std::size_t start = i;
        const auto isWord = [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
        };
        if (!isWord(form[i])) {
            out += roff(form.substr(i, 1));
            ++i;
            continue;
        }
        while (i < form.size() && isWord(form[i]))
            ++i;
        std::string_view word = form.substr(start, i - start);
        std::string_view trailing;
        while (word.ends_with('.')) {
            trailing = form.substr(start + word.size() - 1, trailing.size() + 1);
            word.remove_suffix(1);
        }
        const bool placeholder =
            std::isupper(static_cast<unsigned char>(word[0])) &&
            (word.size() == 1 || std::isupper(static_cast<unsigned char>(word[1])));
        if (word.starts_with('-'))
            out += "\\fB" + roff(word) + "\\fR";
        else if (placeholder)
            out += "\\fI" + roff(word) + "\\fR";
        else
            out += roff(word);
        out += roff(trailing);
    }
    return out;
}

} // namespace

std::string usageText()
{
    std::size_t width = 0;
    for (const Command* command : commands())
        width = std::max(width, command->name.size());
    std::string text = "Usage: tavrel-cli COMMAND [ARGS...]\n"
                       "       tavrel-cli " +
                       std::string(kVersionLong) + "\n\nCommands:\n";
    for (const Command* command : commands())
        text += "  " + padded(std::string(command->name), width) + "  " +
                std::string(command->summary) + "\n";
    return text + "\n\"tavrel-cli help COMMAND\" tells a command's arguments and options.\n"
                  "Exit status: 0 done, 1 bad input or a failed file operation, 2 wrong usage.\n";
}

std::string usageLines(const Command& command)
{
    std::string text;
    for (const std::string_view form : command.forms)
        text.append(text.empty() ? "Usage: " : "       ")
            .append("tavrel-cli ")
            .append(command.name)
            .append(form.empty() ? "" : " ")
            .append(form)
            .append("\n");
    return text;
}

std::string helpText(const Command& command)
{
    std::string text = usageLines(command) + std::string(command.description) + "\n";
    if (command.details != nullptr)
        text += "\n" + command.details();
    const std::string help = std::string(kHelpShort) + ", " + std::string(kHelpLong);
    std::size_t width = help.size();
    for (const Option& option : command.options)
        width = std::max(width, optionTag(option).size());
    text += "\nOptions:\n";
    for (const Option& option : command.options)
        text += "  " + padded(optionTag(option), width) + "  " + optionHelp(option) + "\n";
    return text + "  " + padded(help, width) + "  show this help\n";
}

std::string manCommands()
{
    std::string text;
    for (const Command* command : commands()) {
        const char* tag = ".TP\n";
        for (const std::string_view form : command->forms) {
            text += tag + ("\\fB" + roff(command->name) + "\\fR ") + roffForm(form) + "\n";
            tag = ".TQ\n";
        }
        text += roff(command->description) + "\n";
        if (command->details != nullptr)
            text += ".IP\n.nf\n" + roff(command->details()) + ".fi\n";
        if (command->options.empty())
            continue;
        text += ".RS\n";
        for (const Option& option : command->options) {
            const std::string name = optionTag(option);
            text += ".TP\n" + roffForm(name.substr(name.find_first_not_of(' '))) + "\n" +
                    roff(optionHelp(option)) + "\n";
        }
        text += ".RE\n";
    }
    return text + ".PP\nEvery command takes " + roffForm(std::string(kHelpLong)) + " (" +
           roffForm(std::string(kHelpShort)) + ").\n";
}

} // namespace tavrel::cli
