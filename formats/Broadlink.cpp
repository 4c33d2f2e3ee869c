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

constexpr std::string_view kNoCodeNote =
    "is not a Broadlink code (base64 of a packet, alone or after \"NAME:\")";

// The packet of a line's code when it is base64 of a Broadlink packet (of any type): read as
// Python reads base64, or only where it is base64 and nothing else (`plain`, for a sniff).
std::optional<std::vector<std::uint8_t>> packetOf(std::string_view code, bool plain)
{
    if (code.size() < kShortestCode || (plain && !isPlainBase64(code)))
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
    NoteList notes;
    text = withoutBom(text);
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        const std::string_view line = trimmed(takeLine(text));
        ++lineNumber;
        if (line.empty() || line.front() == '#')
            continue; // a comment, whatever it holds
        const CodeLine split = splitLine(line);
        const auto packet = packetOf(split.code, false);
        if (!packet) {
            notes.add(result, lineNumber,
                      (split.name.empty() ? "" : split.name + ": ") + quotedValue(split.code) +
                          " " + std::string(kNoCodeNote));
            continue;
        }
        const std::string label = split.name.empty() ? std::string() : split.name + ": ";
        std::string why;
        auto signal = broadlinkSignal(*packet, why);
        if (!signal) {
            notes.add(result, lineNumber, label + why);
            continue;
        }
        result.add({recordNameOf(ansiFromUtf8(split.name)), std::move(*signal), lineNumber}, sink);
    }
    notes.finish(result);
    return result;
}

bool looksLikeBroadlink(std::string_view text)
{
    LineReader lines(withoutBom(text));
    while (!lines.done()) {
        const std::string_view line = trimmed(lines.next());
        if (!line.empty() && line.front() != '#' && packetOf(splitLine(line).code, true))
            return true;
    }
    return false;
}

ExportResult writeBroadlink(std::span<const ExportCode> codes, const ExportOptions& options)
{
    ExportResult out;
    CarrierNote carriers;
    for (const RecordToWrite& record : recordsToWrite(codes)) {
        flushWhenLarge(out.text, options);
        if (!record.leftOut.empty()) {
            out.notes.push_back(record.leftOut);
            continue;
        }
        const std::string rowText = record.code->label + ": ";
        carriers.take(*record.code);
        bool capped = false;
        const std::string packet = broadlinkText(record.runs, capped, record.code->record.empty());
        if (capped)
            out.notes.push_back(rowText + "a duration beyond 65535 ticks is written as 65535");
        if (!options.bare) {
            std::string name = exportName(record.code->name, record.code->number, false);
            // A line that begins with '#' is a comment, a text that begins with '{' is JSON.
            const std::string_view lead = trimmed(name);
            if (lead.starts_with('#') || lead.starts_with('{')) {
                out.notes.push_back(
                    rowText + "its name " + quotedValue(utf8FromAnsi(name)) +
                    (lead.front() == '#' ? " would begin a comment" : " would begin JSON") +
                    ": written as \"_" + utf8FromAnsi(name) + "\"");
                name.insert(name.begin(), '_');
            }
            out.text += utf8FromAnsi(name) + ": ";
        }
        out.text += packet + "\n";
    }
    carriers.finish(out);
    return out;
}

} // namespace tavrel
