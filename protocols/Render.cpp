#include "protocols/Render.h"

#include "protocols/Table.h"

#include <algorithm>
#include <cctype>
#include <charconv>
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

// The protocols the list gives, and the engine of each, in table order.
struct Listed {
    std::vector<RenderProtocol> protocols;
    std::vector<const irp::Protocol*> engines;
    // Whether no two of each one's parameter names are the same regardless of case.
    std::vector<bool> namesDistinct;
};

const Listed& listed()
{
    static const Listed all = [] {
        Listed list;
        for (const protocols::TableEntry& entry : protocols::protocolTable()) {
            const irp::Protocol* protocol = entry.protocol();
            if (protocol == nullptr)
                continue;
            RenderProtocol one{entry.name, {}};
            for (const irp::ParameterSpec& spec : protocol->parameters())
                one.params.push_back({spec.name, held(spec.min), held(spec.max), spec.hasDefault});
            bool distinct = true;
            for (std::size_t a = 0; a < one.params.size(); ++a)
                for (std::size_t b = a + 1; b < one.params.size(); ++b)
                    distinct = distinct && !sameName(one.params[a].name, one.params[b].name);
            list.protocols.push_back(std::move(one));
            list.engines.push_back(protocol);
            list.namesDistinct.push_back(distinct);
        }
        return list;
    }();
    return all;
}

const std::vector<RenderProtocol>& protocolList()
{
    return listed().protocols;
}

const std::vector<const irp::Protocol*>& protocolEngines()
{
    return listed().engines;
}

const std::vector<bool>& namesDistinct()
{
    return listed().namesDistinct;
}

char lowered(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Every name and alias of the table, in lower case and sorted, with the place in the list of
// the protocol the first entry that answers to it renders (-1 where that entry's notation does
// not parse): the protocol findTableProtocol finds, by a binary search. Made on the first
// rendering.
struct NameIndex {
    std::vector<std::pair<std::string, int>> names;
    std::size_t longest = 0;
};

const NameIndex& nameIndex()
{
    static const NameIndex index = [] {
        NameIndex made;
        const std::vector<RenderProtocol>& list = protocolList();
        for (const protocols::TableEntry& entry : protocols::protocolTable()) {
            int place = -1;
            if (entry.protocol() != nullptr)
                for (std::size_t i = 0; i < list.size(); ++i)
                    if (list[i].name == entry.name) {
                        place = static_cast<int>(i);
                        break;
                    }
            const auto add = [&](std::string_view name) {
                std::string key(name);
                std::transform(key.begin(), key.end(), key.begin(), lowered);
                made.longest = std::max(made.longest, key.size());
                made.names.emplace_back(std::move(key), place);
            };
            add(entry.name);
            for (const std::string& alias : entry.aliases)
                add(alias);
        }
        // The first entry that answers to a name is the one found: stable, then the later
        // ones with the same name left out.
        std::stable_sort(made.names.begin(), made.names.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        made.names.erase(
            std::unique(made.names.begin(), made.names.end(),
                        [](const auto& a, const auto& b) { return a.first == b.first; }),
            made.names.end());
        return made;
    }();
    return index;
}

// The protocol of the list `name` is, regardless of case; null where none is.
const RenderProtocol* listedProtocol(std::string_view name)
{
    const NameIndex& index = nameIndex();
    if (name.size() > index.longest)
        return nullptr;
    std::string key(name);
    std::transform(key.begin(), key.end(), key.begin(), lowered);
    const auto found = std::lower_bound(
        index.names.begin(), index.names.end(), key,
        [](const std::pair<std::string, int>& e, const std::string& k) { return e.first < k; });
    if (found == index.names.end() || found->first != key || found->second < 0)
        return nullptr;
    return &protocolList()[static_cast<std::size_t>(found->second)];
}

RenderResult render(std::string_view name, const std::vector<Given>& given)
{
    const RenderProtocol* listed = listedProtocol(name);
    if (listed == nullptr)
        return failed("unknown protocol \"" + echoed(name) + "\"");
    const RenderProtocol& protocol = *listed;
    const irp::Protocol* engine =
        protocolEngines()[static_cast<std::size_t>(listed - protocolList().data())];
    // Each parameter's value by its place in the list, which is its place in the engine's
    // parameters.
    const std::size_t count = protocol.params.size();
    constexpr std::size_t kHeld = 32;
    std::optional<std::int64_t> heldValues[kHeld];
    std::vector<std::optional<std::int64_t>> moreValues;
    if (count > kHeld)
        moreValues.resize(count);
    const std::span<std::optional<std::int64_t>> values =
        count > kHeld ? std::span<std::optional<std::int64_t>>(moreValues)
                      : std::span<std::optional<std::int64_t>>(heldValues, count);
    const bool distinct = namesDistinct()[static_cast<std::size_t>(listed - protocolList().data())];
    for (const Given& parameter : given) {
        // Where no two parameters' names differ in case only, one that answers to the name is
        // the one: the parameter in the place it is given at is tried first, as most are given
        // in order.
        const std::size_t place = static_cast<std::size_t>(&parameter - given.data());
        const auto range =
            distinct && place < count && sameName(protocol.params[place].name, parameter.name)
                ? protocol.params.begin() + static_cast<std::ptrdiff_t>(place)
                : std::find_if(
                      protocol.params.begin(), protocol.params.end(),
                      [&](const RenderParamRange& s) { return sameName(s.name, parameter.name); });
        if (range == protocol.params.end()) {
            std::string names;
            for (const RenderParamRange& s : protocol.params)
                names += (names.empty() ? "" : ", ") + std::string(s.name);
            return failed(std::string(protocol.name) + " has no parameter " +
                          echoed(parameter.name) + " (its parameters: " + names + ")");
        }
        std::optional<std::int64_t>& value =
            values[static_cast<std::size_t>(range - protocol.params.begin())];
        if (value)
            return failed(std::string(range->name) + " given twice");
        if (parameter.value < range->min || parameter.value > range->max)
            return failed(std::string(range->name) + "=" +
                          (parameter.text.empty() ? std::to_string(parameter.value)
                                                  : echoed(parameter.text)) +
                          " out of range " + rangeText(*range));
        value = static_cast<std::int64_t>(parameter.value);
    }
    for (std::size_t p = 0; p < count; ++p) {
        const RenderParamRange& range = protocol.params[p];
        if (!range.optional && !values[p])
            return failed(std::string(protocol.name) + " needs " + std::string(range.name) + " (" +
                          rangeText(range) + ")");
    }
    std::string named(protocol.name);
    named.reserve(protocol.name.size() + 16 * given.size());
    for (std::size_t p = 0; p < count; ++p)
        if (values[p]) {
            char digits[24];
            const auto written = std::to_chars(digits, digits + sizeof digits, *values[p]);
            named.append(" ")
                .append(protocol.params[p].name)
                .append("=")
                .append(digits, written.ptr);
        }
    irp::RenderOutcome outcome = engine->renderPlaced(values);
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
