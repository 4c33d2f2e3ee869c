#include "protocols/Render.h"

#include "protocols/Table.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace tavrel {

namespace {

// A parameter as given, its value widened so that text too large for 32 bits stays too large.
struct Given {
    std::string name;
    std::uint64_t value = 0;
    std::string text; // as the user wrote the value; empty for a number given as one
};

using protocols::sameName;

// A text the user gave, as an error repeats it: at most 40 characters of it, so that a line
// of any length makes a message of a line.
std::string echoed(std::string_view text)
{
    constexpr std::size_t kShown = 40;
    return text.size() <= kShown ? std::string(text) : std::string(text.substr(0, kShown)) + "...";
}

std::string rangeText(const RenderParamRange& range)
{
    return std::to_string(range.min) + "-" + std::to_string(range.max);
}

RenderResult failed(std::string error)
{
    return {std::nullopt, std::move(error), {}};
}

// A parameter's range as the list gives it: 32 bits at most.
std::uint32_t held(std::int64_t value)
{
    return static_cast<std::uint32_t>(
        std::clamp<std::int64_t>(value, 0, std::numeric_limits<std::uint32_t>::max()));
}

const std::vector<RenderProtocol>& protocolList()
{
    static const std::vector<RenderProtocol> all = [] {
        std::vector<RenderProtocol> list;
        for (const protocols::TableEntry& entry : protocols::protocolTable()) {
            const irp::Protocol* protocol = entry.protocol();
            if (protocol == nullptr)
                continue;
            RenderProtocol one{entry.name, {}};
            for (const irp::ParameterSpec& spec : protocol->parameters())
                one.params.push_back({spec.name, held(spec.min), held(spec.max), spec.hasDefault});
            list.push_back(std::move(one));
        }
        return list;
    }();
    return all;
}

RenderResult render(std::string_view name, const std::vector<Given>& given)
{
    const protocols::TableEntry* entry = protocols::findTableProtocol(name);
    const irp::Protocol* engine = entry == nullptr ? nullptr : entry->protocol();
    const auto listed =
        engine == nullptr
            ? protocolList().end()
            : std::find_if(protocolList().begin(), protocolList().end(),
                           [&](const RenderProtocol& p) { return p.name == entry->name; });
    if (listed == protocolList().end())
        return failed("unknown protocol \"" + echoed(name) + "\"");
    const RenderProtocol& protocol = *listed;
    irp::Values values;
    for (const Given& parameter : given) {
        const auto range = std::find_if(
            protocol.params.begin(), protocol.params.end(),
            [&](const RenderParamRange& s) { return sameName(s.name, parameter.name); });
        if (range == protocol.params.end()) {
            std::string names;
            for (const RenderParamRange& s : protocol.params)
                names += (names.empty() ? "" : ", ") + std::string(s.name);
            return failed(std::string(protocol.name) + " has no parameter " +
                          echoed(parameter.name) + " (its parameters: " + names + ")");
        }
        const bool twice = std::any_of(values.begin(), values.end(), [&](const auto& value) {
            return value.first == range->name;
        });
        if (twice)
            return failed(std::string(range->name) + " given twice");
        if (parameter.value < range->min || parameter.value > range->max)
            return failed(std::string(range->name) + "=" +
                          (parameter.text.empty() ? std::to_string(parameter.value)
                                                  : echoed(parameter.text)) +
                          " out of range " + rangeText(*range));
        values.emplace_back(std::string(range->name), static_cast<std::int64_t>(parameter.value));
    }
    for (const RenderParamRange& range : protocol.params) {
        const bool present = std::any_of(values.begin(), values.end(), [&](const auto& value) {
            return value.first == range.name;
        });
        if (!range.optional && !present)
            return failed(std::string(protocol.name) + " needs " + std::string(range.name) + " (" +
                          rangeText(range) + ")");
    }
    std::string named(protocol.name);
    for (const RenderParamRange& range : protocol.params)
        for (const auto& [givenName, value] : values)
            if (givenName == range.name)
                named += " " + std::string(range.name) + "=" + std::to_string(value);
    irp::RenderOutcome outcome = engine->render(values);
    if (!outcome.signal)
        return failed(std::string(protocol.name) + ": " + outcome.error);
    return {std::move(outcome.signal), {}, named};
}

// The value of `text` as people copy numbers from Flipper's files and IRDB's rows: decimal
// digits, or "0x" (or "0X") and hex digits in either case. More than 32 bits' worth reads as
// the largest 64-bit number, so that it is out of every range.
std::optional<std::uint64_t> number(std::string_view text)
{
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string_view digits = hex ? text.substr(2) : text;
    if (digits.empty())
        return std::nullopt;
    const std::uint64_t base = hex ? 16 : 10;
    std::uint64_t value = 0;
    bool tooLarge = false;
    for (const char c : digits) {
        std::uint64_t digit = 0;
        if (c >= '0' && c <= '9')
            digit = static_cast<std::uint64_t>(c - '0');
        else if (hex && c >= 'a' && c <= 'f')
            digit = static_cast<std::uint64_t>(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F')
            digit = static_cast<std::uint64_t>(c - 'A' + 10);
        else
            return std::nullopt;
        value = value * base + digit;
        if (value > std::numeric_limits<std::uint32_t>::max()) {
            tooLarge = true; // the rest is still read, so that a stray letter is an error
            value = 0;
        }
    }
    return tooLarge ? std::numeric_limits<std::uint64_t>::max() : value;
}

} // namespace

std::string RenderProtocol::paramsText() const
{
    std::string text;
    for (const RenderParamRange& range : params) {
        const std::string one = std::string(range.name) + "=" + std::to_string(range.min) + ".." +
                                std::to_string(range.max);
        text += (text.empty() ? "" : " ") + (range.optional ? "[" + one + "]" : one);
    }
    return text;
}

RenderResult renderCode(std::string_view protocol, std::span<const RenderParam> params)
{
    std::vector<Given> given;
    given.reserve(params.size());
    for (const auto& [name, value] : params)
        given.push_back({name, value, {}});
    return render(protocol, given);
}

RenderResult renderCodeText(std::string_view protocol, std::span<const RenderParamText> params)
{
    std::vector<Given> given;
    given.reserve(params.size());
    for (const auto& [name, text] : params) {
        const auto value = number(text);
        if (!value)
            return failed(echoed(name)
                              .append("=")
                              .append(echoed(text))
                              .append(" is not a number (decimal, or hex after 0x)"));
        given.push_back({name, *value, text});
    }
    return render(protocol, given);
}

std::span<const RenderProtocol> renderProtocols()
{
    return protocolList();
}

} // namespace tavrel
