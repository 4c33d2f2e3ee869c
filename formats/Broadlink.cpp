#include "formats/Broadlink.h"

#include "formats/BroadlinkJson.h"
#include "formats/BroadlinkPacket.h"
#include "formats/Runs.h"
#include "formats/TextLines.h"
#include "signal/Durations.h"
#include "signal/Windows1252.h"

namespace tavrel {

namespace {

constexpr std::size_t kShortestCode = 8; // base64 of a head and two durations

// A line split into its name and its base64 text: the last word after the last colon.
struct CodeLine {
    std::string name;
    std::string_view code;
};

CodeLine splitLine(std::string_view line)
{
    const std::size_t colon = lastOf(line, ':');
    if (colon == std::string_view::npos)
        return {{}, line};
    return {std::string(trimmed(line.substr(0, colon))), trimmed(line.substr(colon + 1))};
}

// The packet of a line's code when it is base64 of a Broadlink packet (of any type).
std::optional<std::vector<std::uint8_t>> packetOf(std::string_view code)
{
    if (code.size() < kShortestCode || code.find_first_of(" \t") != std::string_view::npos)
        return std::nullopt;
    auto bytes = base64Bytes(code);
    if (!bytes || bytes->size() < 4 ||
        ((*bytes)[0] != kBroadlinkInfrared && (*bytes)[0] != 0xB2 && (*bytes)[0] != 0xD7))
        return std::nullopt;
    return bytes;
}

} // namespace

ImportResult readBroadlink(std::string_view text, const std::string&, const CodeSink* sink)
{
    if (trimmed(withoutBom(text)).starts_with('{'))
        return readBroadlinkJson(text, sink);
    ImportResult result;
    result.notes.push_back({0, std::string(kBroadlinkCarrierNote)});
    text = withoutBom(text);
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        const std::string_view line = trimmed(takeLine(text));
        ++lineNumber;
        if (line.empty())
            continue;
        const CodeLine split = splitLine(line);
        const auto packet = packetOf(split.code);
        if (!packet) {
            if (line.front() != '#')
                result.notes.push_back({lineNumber,
                                        "not a Broadlink code (base64 of a packet, alone or after "
                                        "\"NAME:\")"});
            continue;
        }
        const std::string label = split.name.empty() ? std::string() : split.name + ": ";
        std::string why;
        auto signal = broadlinkSignal(*packet, why);
        if (!signal) {
            result.notes.push_back({lineNumber, label + why});
            continue;
        }
        result.add({recordNameOf(ansiFromUtf8(split.name)), std::move(*signal), lineNumber}, sink);
    }
    if (result.codeCount == 0)
        return ImportResult::failed("no Broadlink infrared codes found");
    return result;
}

bool looksLikeBroadlink(std::string_view text)
{
    if (looksLikeBroadlinkJson(text))
        return true;
    LineReader lines(withoutBom(text));
    while (!lines.done()) {
        const std::string_view line = trimmed(lines.next());
        if (!line.empty() && packetOf(splitLine(line).code))
            return true;
    }
    return false;
}

ExportResult writeBroadlink(std::span<const ExportCode> codes, const ExportOptions& options)
{
    ExportResult out;
    const std::uint8_t assumed = heldCarrier(38000).byte;
    for (const RecordToWrite& record : recordsToWrite(codes)) {
        flushWhenLarge(out.text, options);
        if (!record.leftOut.empty()) {
            out.notes.push_back(record.leftOut);
            continue;
        }
        const std::string rowText = record.code->label + ": ";
        const std::optional<std::uint32_t> carrier = record.code->signal.carrierHz;
        if (carrier && heldCarrier(*carrier).byte != assumed)
            out.notes.push_back(rowText + "its carrier of " + std::to_string(*carrier) +
                                " Hz is not written: a Broadlink packet names none");
        std::vector<std::uint32_t> micros;
        micros.reserve(record.runs.size());
        for (const Stretch& run : record.runs)
            micros.push_back(run.micros);
        bool capped = false;
        const auto packet = infraredPacket(micros, capped);
        if (capped)
            out.notes.push_back(rowText + "a duration beyond 65535 ticks is written as 65535");
        if (!options.bare)
            out.text +=
                utf8FromAnsi(exportName(record.code->name, record.code->number, false)) + ": ";
        out.text += base64Text(packet) + "\n";
    }
    return out;
}

} // namespace tavrel
