#include "protocols/Render.h"

#include "protocols/Registry.h"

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

bool sameLetters(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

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

struct Found {
    const protocols::Family* family = nullptr;
    const RenderProtocol* protocol = nullptr;
};

Found findProtocol(std::string_view name)
{
    for (const protocols::Family& family : protocols::families())
        for (const RenderProtocol& protocol : family.renders)
            if (sameLetters(protocol.name, name))
                return {&family, &protocol};
    return {};
}

RenderResult failed(std::string error)
{
    return {std::nullopt, std::move(error), {}};
}

RenderResult render(std::string_view name, const std::vector<Given>& given)
{
    const Found found = findProtocol(name);
    if (found.protocol == nullptr)
        return failed("unknown protocol \"" + echoed(name) + "\"");
    const RenderProtocol& protocol = *found.protocol;
    protocols::RenderValues values;
    for (const Given& parameter : given) {
        const auto range = std::find_if(
            protocol.params.begin(), protocol.params.end(),
            [&](const RenderParamRange& s) { return sameLetters(s.name, parameter.name); });
        if (range == protocol.params.end()) {
            std::string names;
            for (const RenderParamRange& s : protocol.params)
                names += (names.empty() ? "" : ", ") + std::string(s.name);
            return failed(std::string(protocol.name) + " has no parameter " +
                          echoed(parameter.name) + " (its parameters: " + names + ")");
        }
        const bool twice =
            std::any_of(values.given.begin(), values.given.end(),
                        [&](const auto& value) { return value.first == range->name; });
        if (twice)
            return failed(std::string(range->name) + " given twice");
        if (parameter.value < range->min || parameter.value > range->max)
            return failed(std::string(range->name) + "=" +
                          (parameter.text.empty() ? std::to_string(parameter.value)
                                                  : echoed(parameter.text)) +
                          " out of range " + rangeText(*range));
        values.given.emplace_back(range->name, static_cast<std::uint32_t>(parameter.value));
    }
    for (const RenderParamRange& range : protocol.params) {
        const bool present =
            std::any_of(values.given.begin(), values.given.end(),
                        [&](const auto& value) { return value.first == range.name; });
        if (!range.optional && !present)
            return failed(std::string(protocol.name) + " needs " + std::string(range.name) + " (" +
                          rangeText(range) + ")");
    }
    std::string named(protocol.name);
    for (const RenderParamRange& range : protocol.params)
        for (const auto& [givenName, value] : values.given)
            if (givenName == range.name)
                named += " " + std::string(range.name) + "=" + std::to_string(value);
    return {found.family->render(protocol.name, values), {}, named};
}

// The decimal value of `text`; more than 32 bits' worth reads as the largest 64-bit number.
std::optional<std::uint64_t> decimal(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > std::numeric_limits<std::uint32_t>::max())
            return std::numeric_limits<std::uint64_t>::max();
    }
    return value;
}

} // namespace

DurationList RenderedCode::blockDurations() const
{
    DurationList durations = once;
    durations.insert(durations.end(), repeat.begin(), repeat.end());
    return durations;
}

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
        const auto value = decimal(text);
        if (!value)
            return failed(
                echoed(name).append("=").append(echoed(text)).append(" is not a decimal number"));
        given.push_back({name, *value, text});
    }
    return render(protocol, given);
}

std::span<const RenderProtocol> renderProtocols()
{
    static const std::vector<RenderProtocol> all = [] {
        std::vector<RenderProtocol> list;
        for (const protocols::Family& family : protocols::families())
            list.insert(list.end(), family.renders.begin(), family.renders.end());
        return list;
    }();
    return all;
}

IrSignal RenderedCode::signal() const
{
    IrSignal out;
    out.carrierHz = carrierHz == 0 ? std::nullopt : std::optional(carrierHz);
    out.intro = joinedDurations(once);
    out.repeat = joinedDurations(repeat);
    return out;
}

EncodedBlock renderedBlock(const RenderedCode& code, Destination destination)
{
    return encodeSignal(code.signal(), destination);
}

} // namespace tavrel
