#include "formats/Flipper.h"

#include "formats/FlipperProtocols.h"
#include "formats/Runs.h"
#include "formats/TextLines.h"
#include "protocols/Decode.h"
#include "protocols/Render.h"
#include "signal/Durations.h"
#include "signal/Windows1252.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>

namespace tavrel {

namespace {

constexpr std::string_view kSignalsFile = "Filetype: IR signals file";
constexpr std::string_view kLibraryFile = "Filetype: IR library file";
constexpr std::uint32_t kLowestHz = 10000; // what Flipper sends
constexpr std::uint32_t kHighestHz = 56000;

enum Key : std::size_t { Type, Protocol, Address, Command, Frequency, DutyCycle, Data, KeyCount };
constexpr std::array<std::string_view, KeyCount> kKeys = {
    "type", "protocol", "address", "command", "frequency", "duty_cycle", "data"};

// One entry as read: its name, the line of its "name:", and its keys' values.
struct Entry {
    std::string name;
    std::size_t line = 0;
    std::array<std::optional<std::string_view>, KeyCount> values;
    std::string why; // set when a line of the entry already made it unreadable
};

bool isDigits(std::string_view text)
{
    return !text.empty() && text.size() <= 9 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::uint32_t numberOf(std::string_view digits)
{
    std::uint32_t value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value;
}

// "04 00 00 00": four bytes in hex, the first the lowest.
std::optional<std::uint32_t> littleEndian(std::string_view text)
{
    std::uint32_t value = 0;
    std::size_t at = 0;
    for (unsigned byte = 0; byte < 4; ++byte) {
        while (at < text.size() && text[at] == ' ')
            ++at;
        if (at + 2 > text.size() || !std::isxdigit(static_cast<unsigned char>(text[at])) ||
            !std::isxdigit(static_cast<unsigned char>(text[at + 1])))
            return std::nullopt;
        std::uint32_t part = 0;
        std::from_chars(text.data() + at, text.data() + at + 2, part, 16);
        value |= part << (8 * byte);
        at += 2;
    }
    return trimmed(text.substr(at)).empty() ? std::optional(value) : std::nullopt;
}

std::optional<std::vector<std::uint32_t>> dataOf(std::string_view text, std::string& why)
{
    std::vector<std::uint32_t> micros;
    micros.reserve(text.size() / 3);
    while (true) {
        const auto start = text.find_first_not_of(' ');
        if (start == std::string_view::npos)
            break;
        text.remove_prefix(start);
        const std::string_view word = text.substr(0, text.find(' '));
        if (!isDigits(word)) {
            why = "data word " + std::to_string(micros.size() + 1) + " is not a duration in us";
            return std::nullopt;
        }
        micros.push_back(numberOf(word));
        text.remove_prefix(word.size());
    }
    if (micros.empty()) {
        why = "no data";
        return std::nullopt;
    }
    return micros;
}

std::optional<IrSignal> rawCode(const Entry& entry, std::string& why)
{
    const std::string_view frequency = *entry.values[Frequency];
    if (!isDigits(frequency) || numberOf(frequency) < kLowestHz ||
        numberOf(frequency) > kHighestHz) {
        why = "frequency \"" + std::string(frequency.substr(0, 12)) + "\" is not " +
              std::to_string(kLowestHz) + " to " + std::to_string(kHighestHz) + " Hz";
        return std::nullopt;
    }
    const std::string_view duty = *entry.values[DutyCycle];
    double dutyCycle = 0;
    const auto [end, error] = std::from_chars(duty.data(), duty.data() + duty.size(), dutyCycle);
    if (error != std::errc() || end != duty.data() + duty.size() || !(dutyCycle > 0) ||
        dutyCycle > 1) {
        why = "duty_cycle \"" + std::string(duty.substr(0, 12)) + "\" is not above 0 and at most 1";
        return std::nullopt;
    }
    const auto micros = dataOf(*entry.values[Data], why);
    if (!micros)
        return std::nullopt;
    IrSignal signal;
    signal.carrierHz = static_cast<std::uint32_t>(numberOf(frequency));
    signal.dutyPercent = static_cast<std::uint8_t>(std::lround(dutyCycle * 100));
    signal.intro = joinedDurations(*micros);
    return signal;
}

std::optional<IrSignal> parsedCode(const Entry& entry, std::string& why)
{
    const auto address = littleEndian(*entry.values[Address]);
    const auto command = littleEndian(*entry.values[Command]);
    if (!address || !command) {
        why = std::string(address ? "command" : "address") +
              " is not four hex bytes (\"04 00 00 00\")";
        return std::nullopt;
    }
    const FlipperCode code =
        tavrelCodeOf({std::string(*entry.values[Protocol]), *address, *command});
    if (code.protocol.empty()) {
        why = code.why;
        return std::nullopt;
    }
    const RenderResult rendered = renderCode(code.protocol, code.params);
    if (!rendered.code) {
        why = code.protocol + ": " + rendered.error;
        return std::nullopt;
    }
    return rendered.code->signal();
}

// The code of a finished entry, or a note on why it has none.
void finishEntry(const Entry& entry, ImportResult& result, const CodeSink* sink)
{
    const std::string label = entry.name + ": ";
    auto skip = [&](const std::string& why) {
        result.notes.push_back({entry.line, label + why + "; left out"});
    };
    if (!entry.why.empty())
        return skip(entry.why);
    if (!entry.values[Type])
        return skip("no type");
    const std::string_view type = *entry.values[Type];
    const bool raw = type == "raw";
    if (!raw && type != "parsed")
        return skip("type \"" + std::string(type.substr(0, 20)) + "\" is neither parsed nor raw");
    for (const Key key :
         raw ? std::array{Frequency, DutyCycle, Data} : std::array{Protocol, Address, Command})
        if (!entry.values[key])
            return skip("no " + std::string(kKeys[key]));
    std::string why;
    auto code = raw ? rawCode(entry, why) : parsedCode(entry, why);
    if (!code)
        return skip(why);
    result.add({recordNameOf(ansiFromUtf8(entry.name)), std::move(*code), entry.line}, sink);
}

// The next line of a text that is neither blank nor a comment: Flipper reads a '#' line as a
// comment wherever it is, before the file type and between the header's lines too.
std::string_view headerLine(std::string_view& text, std::size_t& lineNumber)
{
    while (!text.empty()) {
        const std::string_view line = trimmed(takeLine(text));
        ++lineNumber;
        if (!line.empty() && line.front() != '#')
            return line;
    }
    return {};
}

} // namespace

bool looksLikeFlipper(std::string_view text)
{
    text = withoutBom(text);
    std::size_t lineNumber = 0;
    const std::string_view line = headerLine(text, lineNumber);
    return line == kSignalsFile || line == kLibraryFile;
}

ImportResult readFlipper(std::string_view text, const std::string&, const CodeSink* sink)
{
    text = withoutBom(text);
    std::size_t lineNumber = 0;
    const std::string_view type = headerLine(text, lineNumber);
    if (type != kSignalsFile && type != kLibraryFile)
        return ImportResult::failed("not a Flipper IR file: it does not begin with \"" +
                                    std::string(kSignalsFile) + "\"");
    const std::string_view version = headerLine(text, lineNumber);
    if (version != "Version: 1")
        return ImportResult::failed("a Flipper IR file of another version (\"" +
                                    std::string(version.substr(0, 20)) +
                                    "\"); Tavrel reads version 1");

    ImportResult result;
    std::optional<Entry> entry;
    while (!text.empty()) {
        const std::string_view line = trimmed(takeLine(text));
        ++lineNumber;
        if (line.empty() || line.front() == '#')
            continue;
        const std::size_t colon = line.find(':');
        const std::string_view key = colon == std::string_view::npos ? "" : line.substr(0, colon);
        const std::string_view value =
            colon == std::string_view::npos ? "" : trimmed(line.substr(colon + 1));
        if (key == "name") {
            if (entry)
                finishEntry(*entry, result, sink);
            entry = Entry{std::string(value), lineNumber, {}, {}};
            continue;
        }
        const auto known = std::find(kKeys.begin(), kKeys.end(), key);
        if (!entry) {
            result.notes.push_back({lineNumber, "not part of an entry (no \"name:\" before it)"});
            continue;
        }
        if (known == kKeys.end()) {
            if (entry->why.empty())
                entry->why = "line " + std::to_string(lineNumber) + " is not a key Flipper " +
                             "entries hold";
            continue;
        }
        auto& slot = entry->values[static_cast<std::size_t>(known - kKeys.begin())];
        if (slot && entry->why.empty())
            entry->why = std::string(key) + " given twice";
        slot = value;
    }
    if (entry)
        finishEntry(*entry, result, sink);
    if (result.codeCount == 0) {
        std::string reason = "no Flipper IR entries that Tavrel reads";
        if (!result.notes.empty())
            reason += ": " + result.notes.front().reason;
        return ImportResult::failed(reason);
    }
    return result;
}

namespace {

std::string hexBytes(std::uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02X %02X %02X %02X", value & 0xFF, (value >> 8) & 0xFF,
                  (value >> 16) & 0xFF, value >> 24);
    return text;
}

} // namespace

ExportResult writeFlipper(std::span<const ExportCode> codes, const ExportOptions& options)
{
    ExportResult out;
    if (!options.bare)
        out.text = std::string(kSignalsFile) + "\nVersion: 1\n# Written by Tavrel\n";
    for (const RecordToWrite& record : recordsToWrite(codes)) {
        flushWhenLarge(out.text, options);
        if (!record.leftOut.empty()) {
            out.notes.push_back(record.leftOut);
            continue;
        }
        const std::string rowText = record.code->label + ": ";
        const IrSignal& signal = record.code->signal;
        out.text += options.bare ? "" : "# \n";
        out.text +=
            "name: " + utf8FromAnsi(exportName(record.code->name, record.code->number, false));
        out.text += '\n';
        std::uint32_t hz = signal.carrierOr(kUnstatedCarrierHz);
        std::string note;
        const std::optional<FlipperMessage> message =
            flipperEntryOf(decodeSignal(signal), hz, note);
        if (!note.empty())
            out.notes.push_back(rowText + note);
        if (message) {
            out.text += "type: parsed\nprotocol: " + message->protocol +
                        "\naddress: " + hexBytes(message->address) +
                        "\ncommand: " + hexBytes(message->command) + "\n";
            continue;
        }
        if (hz < kLowestHz || hz > kHighestHz) {
            const std::uint32_t held = std::clamp(hz, kLowestHz, kHighestHz);
            out.notes.push_back(rowText + "its carrier of " + std::to_string(hz) +
                                " Hz is written as " + std::to_string(held) +
                                " Hz, within what Flipper sends");
            hz = held;
        }
        out.text += "type: raw\nfrequency: " + std::to_string(hz) + "\nduty_cycle: 0.330000\ndata:";
        for (const Stretch& run : record.runs)
            out.text += " " + std::to_string(run.micros);
        out.text += '\n';
    }
    return out;
}

} // namespace tavrel
