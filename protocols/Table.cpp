#include "protocols/Table.h"

#include <algorithm>
#include <mutex>
#include <optional>

namespace tavrel::protocols {

struct TableEntry::Lazy {
    std::once_flag once;
    std::optional<irp::Protocol> protocol;
    std::string error;
};

TableEntry::TableEntry()
    : lazy_(std::make_unique<Lazy>())
{
}
TableEntry::TableEntry(TableEntry&&) noexcept = default;
TableEntry& TableEntry::operator=(TableEntry&&) noexcept = default;
TableEntry::~TableEntry() = default;

const irp::Protocol* TableEntry::protocol() const
{
    std::call_once(lazy_->once, [this] {
        irp::Protocol::Parsed parsed = irp::Protocol::parse(irp);
        if (parsed.protocol)
            lazy_->protocol = std::move(parsed.protocol);
        else
            lazy_->error = parsed.error.text();
    });
    return lazy_->protocol ? &*lazy_->protocol : nullptr;
}

std::string TableEntry::parseError() const
{
    return protocol() == nullptr ? lazy_->error : std::string();
}

bool sameName(std::string_view a, std::string_view b)
{
    const auto lower = [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

bool TableEntry::answersTo(std::string_view wanted) const
{
    return sameName(name, wanted) ||
           std::any_of(aliases.begin(), aliases.end(),
                       [&](const std::string& alias) { return sameName(alias, wanted); });
}

namespace {

std::string_view trimmed(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::vector<std::string> listOf(std::string_view text)
{
    std::vector<std::string> items;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view item = trimmed(text.substr(0, comma));
        if (!item.empty())
            items.emplace_back(item);
        if (comma == std::string_view::npos)
            break;
        text.remove_prefix(comma + 1);
    }
    return items;
}

bool validName(std::string_view name)
{
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '_' || c == '.' || c == '+' || c == ':' || c == '{' || c == '}';
    });
}

} // namespace

TableRead readTable(std::span<const TableFile> files)
{
    TableRead read;
    for (const TableFile& file : files) {
        std::string_view text = file.text;
        std::size_t lineNumber = 0;
        std::optional<TableEntry> entry;
        bool broken = false;
        const auto say = [&](std::size_t line, const std::string& what) {
            read.errors.push_back(std::string(file.name) + ": line " + std::to_string(line) + ": " +
                                  what);
        };
        const auto finish = [&] {
            if (entry && !broken) {
                if (entry->irp.empty())
                    say(entry->line, "[" + entry->name + "] has no irp");
                else
                    read.entries.push_back(std::move(*entry));
            }
            entry.reset();
            broken = false;
        };
        while (!text.empty()) {
            const std::size_t end = text.find('\n');
            const std::string_view line = trimmed(text.substr(0, end));
            text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
            ++lineNumber;
            if (line.empty() || line.front() == '#')
                continue;
            if (line.front() == '[') {
                finish();
                if (line.back() != ']' || !validName(line.substr(1, line.size() - 2))) {
                    say(lineNumber, "a block begins with [name]");
                    entry.emplace();
                    broken = true;
                    continue;
                }
                entry.emplace();
                entry->name = std::string(line.substr(1, line.size() - 2));
                entry->file = std::string(file.name);
                entry->line = lineNumber;
                continue;
            }
            const std::size_t equals = line.find('=');
            if (!entry || equals == std::string_view::npos) {
                say(lineNumber, entry ? "expected key = value" : "a key outside a block");
                broken = entry.has_value();
                continue;
            }
            const std::string_view key = trimmed(line.substr(0, equals));
            const std::string_view value = trimmed(line.substr(equals + 1));
            if (key == "irp" && entry->irp.empty())
                entry->irp = std::string(value);
            else if (key == "aliases" && entry->aliases.empty())
                entry->aliases = listOf(value);
            else if (key == "apart" && entry->apart.empty())
                entry->apart = std::string(value);
            else if (key == "prefer-over" && entry->preferOver.empty())
                entry->preferOver = listOf(value);
            else if (key == "hide-default" && entry->hideDefault.empty())
                entry->hideDefault = listOf(value);
            else if (key == "decode-as" && entry->decodeAs.empty() && validName(value))
                entry->decodeAs = std::string(value);
            else {
                say(lineNumber, "unknown or repeated key \"" + std::string(key) + "\"");
                broken = true;
            }
        }
        finish();
    }
    // A name or alias answers for one protocol only: a later one that repeats it is left out.
    std::vector<TableEntry> unique;
    for (TableEntry& entry : read.entries) {
        bool clash = false;
        for (const TableEntry& earlier : unique) {
            std::vector<std::string> names = entry.aliases;
            names.push_back(entry.name);
            for (const std::string& name : names)
                if (earlier.answersTo(name)) {
                    read.errors.push_back(entry.file + ": line " + std::to_string(entry.line) +
                                          ": \"" + name + "\" is already " + earlier.name + " (" +
                                          earlier.file + ")");
                    clash = true;
                }
        }
        if (!clash)
            unique.push_back(std::move(entry));
    }
    read.entries = std::move(unique);
    return read;
}

namespace {

const TableRead& compiledTable()
{
    static const TableRead table = readTable(tableFiles());
    return table;
}

} // namespace

std::span<const TableEntry> protocolTable()
{
    return compiledTable().entries;
}

std::span<const std::string> protocolTableErrors()
{
    return compiledTable().errors;
}

const TableEntry* findTableProtocol(std::string_view name)
{
    for (const TableEntry& entry : protocolTable())
        if (entry.answersTo(name))
            return &entry;
    return nullptr;
}

} // namespace tavrel::protocols
