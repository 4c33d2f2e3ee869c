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
    std::string text; // as the user wrote the value
};

bool sameLetters(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string rangeText(const RenderParamSpec& spec)
{
    return std::to_string(spec.min) + "-" + std::to_string(spec.max);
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
    return {std::nullopt, std::move(error)};
}

RenderResult render(std::string_view name, const std::vector<Given>& given)
{
    const Found found = findProtocol(name);
    if (found.protocol == nullptr)
        return failed("unknown protocol \"" + std::string(name) + "\"");
    const RenderProtocol& protocol = *found.protocol;
    protocols::RenderValues values;
    for (const Given& parameter : given) {
        const auto spec = std::find_if(
            protocol.params.begin(), protocol.params.end(),
            [&](const RenderParamSpec& s) { return sameLetters(s.name, parameter.name); });
        if (spec == protocol.params.end()) {
            std::string names;
            for (const RenderParamSpec& s : protocol.params)
                names += (names.empty() ? "" : ", ") + std::string(s.name);
            return failed(std::string(protocol.name) + " has no parameter " + parameter.name +
                          " (its parameters: " + names + ")");
        }
        const bool twice =
            std::any_of(values.given.begin(), values.given.end(),
                        [&](const auto& value) { return value.first == spec->name; });
        if (twice)
            return failed(std::string(spec->name) + " given twice");
        if (parameter.value < spec->min || parameter.value > spec->max)
            return failed(std::string(spec->name) + "=" + parameter.text + " out of range " +
                          rangeText(*spec));
        values.given.emplace_back(spec->name, static_cast<std::uint32_t>(parameter.value));
    }
    for (const RenderParamSpec& spec : protocol.params) {
        const bool present =
            std::any_of(values.given.begin(), values.given.end(),
                        [&](const auto& value) { return value.first == spec.name; });
        if (!spec.optional && !present)
            return failed(std::string(protocol.name) + " needs " + std::string(spec.name) + " (" +
                          rangeText(spec) + ")");
    }
    return {found.family->render(protocol.name, values), {}};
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
    for (const RenderParamSpec& spec : params) {
        const std::string one = std::string(spec.name) + "=" + std::to_string(spec.min) + ".." +
                                std::to_string(spec.max);
        text += (text.empty() ? "" : " ") + (spec.optional ? "[" + one + "]" : one);
    }
    return text;
}

RenderResult renderCode(std::string_view protocol, std::span<const RenderParam> params)
{
    std::vector<Given> given;
    for (const auto& [name, value] : params)
        given.push_back({name, value, std::to_string(value)});
    return render(protocol, given);
}

RenderResult renderCodeText(std::string_view protocol, std::span<const RenderParamText> params)
{
    std::vector<Given> given;
    for (const auto& [name, text] : params) {
        const auto value = decimal(text);
        if (!value)
            return failed(name + "=" + text + " is not a decimal number");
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

EncodedBlock renderedBlock(const RenderedCode& code, Destination destination)
{
    const std::uint8_t carrier = heldCarrier(code.carrierHz).byte;
    const DurationList durations = code.blockDurations();
    std::vector<BurstPair> pairs;
    for (std::size_t i = 0; i + 1 < durations.size(); i += 2)
        pairs.push_back({durations[i], durations[i + 1]});
    EncodedBlock encoded = encodeBlock(carrier, pairs, destination);
    if (!encoded.cut() || encoded.pairsKept + 1 != pairs.size())
        return encoded;
    // Only the last gap does not fit: it takes the element bytes left after the last pulse,
    // each a long run of 126 units.
    const std::uint32_t gap = pairs.back().offMicros;
    pairs.back().offMicros = 0;
    const EncodedBlock withoutGap = encodeBlock(carrier, pairs, destination);
    const std::size_t capacity = elementCapacity(destination);
    const auto used = static_cast<std::size_t>(
        std::find(withoutGap.block.begin() + 1, withoutGap.block.begin() + 1 + capacity, 0) -
        (withoutGap.block.begin() + 1));
    if (withoutGap.cut() || used == capacity) {
        pairs.back().offMicros = gap;
        return encoded;
    }
    constexpr std::uint32_t kShortenedUnits = 2; // what the encoder takes off a space
    const auto freeBytes = static_cast<std::uint32_t>(capacity - used);
    pairs.back().offMicros = (freeBytes * kLongRunUnits + kShortenedUnits) * kUnitMicros;
    EncodedBlock shortened = encodeBlock(carrier, pairs, destination);
    const std::string where =
        destination == Destination::DataArea
            ? "one block"
            : "a library record (" + std::to_string(kRecordElements) + " bytes)";
    shortened.notes.push_back("the gap after its last frame shortened from " + std::to_string(gap) +
                              " to " + std::to_string(pairs.back().offMicros) + " us to fit " +
                              where);
    return shortened;
}

} // namespace tavrel
