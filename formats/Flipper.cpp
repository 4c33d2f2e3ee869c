#include "formats/Flipper.h"

#include "formats/FlipperProtocols.h"
#include "formats/Runs.h"
#include "formats/TextLines.h"
#include "protocols/Decode.h"
#include "protocols/Render.h"
#include "signal/Durations.h"
#include "signal/IrSignal.h"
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

// What a reader notes one by one; past that, skipped entries are counted in one last note, so
// that a file of a million entries that are no code takes no more memory than one of a
// thousand.
constexpr std::size_t kMaxNotes = 1000;

// One entry as read: its name, the line of its "name:", and its keys' values, all of them
// views of the text.
struct Entry {
    std::string_view name;
    std::size_t line = 0;
    std::array<std::optional<std::string_view>, KeyCount> values;
    std::string why; // set when a line of the entry already made it unreadable
};

// The number that decimal digits and nothing else write, where it is at most 2^32 - 1.
std::optional<std::uint32_t> numberOf(std::string_view digits)
{
    std::uint32_t value = 0;
    if (digits.empty() || digits.front() < '0' || digits.front() > '9')
        return std::nullopt; // from_chars would take a '-'
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

// Notes name an entry by the first 40 bytes of its name (whole UTF-8 characters), as a name
// may be as long as a line.
std::string noteName(std::string_view name)
{
    const std::string quoted = quotedText(name);
    return quoted.substr(1, quoted.rfind('"') - 1) + (quoted.back() == '"' ? "" : "...");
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

// The data's durations, zero-length ones joined with their neighbours, as a transmitter
// sends them (signal/IrSignal.h): a 0 us space between two marks makes them one mark.
std::optional<Durations> dataOf(std::string_view text, std::string& why)
{
    std::vector<std::uint32_t> micros;
    while (true) {
        const auto start = text.find_first_not_of(' ');
        if (start == std::string_view::npos)
            break;
        text.remove_prefix(start);
        const std::string_view word = text.substr(0, text.find(' '));
        const std::optional<std::uint32_t> number = numberOf(word);
        if (!number) {
            why =
                "data word " + std::to_string(micros.size() + 1) + " " + quotedText(word) +
                (std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; })
                     ? " is more than 4294967295 us"
                     : " is not a duration in us");
            return std::nullopt;
        }
        micros.push_back(*number);
        text.remove_prefix(word.size());
    }
    if (micros.empty()) {
        why = "no data";
        return std::nullopt;
    }
    Durations joined = joinedDurations(micros);
    if (joined.empty()) {
        why = "no pulse: every mark of its data is 0 us";
        return std::nullopt;
    }
    return joined;
}

std::optional<IrSignal> rawCode(const Entry& entry, std::string& why)
{
    const std::optional<std::uint32_t> hz = numberOf(*entry.values[Frequency]);
    if (!hz || *hz < kLowestHz || *hz > kHighestHz) {
        why = "frequency " + quotedText(*entry.values[Frequency]) + " is not " +
              std::to_string(kLowestHz) + " to " + std::to_string(kHighestHz) + " Hz";
        return std::nullopt;
    }
    const std::string_view duty = *entry.values[DutyCycle];
    double dutyCycle = 0;
    const auto [end, error] = std::from_chars(duty.data(), duty.data() + duty.size(), dutyCycle);
    if (error != std::errc() || end != duty.data() + duty.size() || !(dutyCycle > 0) ||
        dutyCycle > 1) {
        why = "duty_cycle " + quotedText(duty) + " is not above 0 and at most 1";
        return std::nullopt;
    }
    auto micros = dataOf(*entry.values[Data], why);
    if (!micros)
        return std::nullopt;
    IrSignal signal;
    signal.carrierHz = *hz;
    // In whole percent, at least 1: a duty cycle above 0 is never none.
    signal.dutyPercent = static_cast<std::uint8_t>(std::max(1L, std::lround(dutyCycle * 100)));
    signal.intro = std::move(*micros);
    return signal;
}

std::optional<IrSignal> parsedCode(const Entry& entry, std::string& why)
{
    const auto address = littleEndian(*entry.values[Address]);
    const auto command = littleEndian(*entry.values[Command]);
    if (!address || !command) {
        why = std::string(address ? "command " : "address ") +
              quotedText(*entry.values[address ? Command : Address]) +
              " is not four hex bytes (\"04 00 00 00\")";
        return std::nullopt;
    }
    const FlipperCode code =
        tavrelCodeOf({std::string(*entry.values[Protocol]), *address, *command});
    if (code.protocol.empty()) {
        why = code.why;
        return std::nullopt;
    }
    return flipperSignalOf(code, why);
}

// The notes of a reading: the first kMaxNotes kept, the rest counted.
class Notes {
public:
    explicit Notes(ImportResult& result)
        : result_(result)
    {
    }
    void add(std::size_t line, std::string reason)
    {
        if (result_.notes.size() < kMaxNotes) {
            result_.notes.push_back({line, std::move(reason)});
            return;
        }
        ++more_;
        lastLine_ = line;
    }
    // The last note, where some were not noted one by one.
    void finish()
    {
        if (more_ != 0)
            result_.notes.push_back({lastLine_, "and " + std::to_string(more_) +
                                                    " more lines left out or changed, not "
                                                    "noted one by one"});
    }

private:
    ImportResult& result_;
    std::size_t more_ = 0;
    std::size_t lastLine_ = 0;
};

// The code of a finished entry, or a note on why it has none.
void finishEntry(const Entry& entry, ImportResult& result, Notes& notes, const CodeSink* sink)
{
    const std::string label = noteName(entry.name) + ": ";
    auto skip = [&](const std::string& why) { notes.add(entry.line, label + why + "; left out"); };
    if (!entry.why.empty())
        return skip(entry.why);
    if (!entry.values[Type])
        return skip("no type");
    const std::string_view type = *entry.values[Type];
    const bool raw = type == "raw";
    if (!raw && type != "parsed")
        return skip("type " + quotedText(type) + " is neither parsed nor raw");
    for (const Key key :
         raw ? std::array{Frequency, DutyCycle, Data} : std::array{Protocol, Address, Command})
        if (!entry.values[key])
            return skip("no " + std::string(kKeys[key]));
    std::string why;
    auto code = raw ? rawCode(entry, why) : parsedCode(entry, why);
    if (!code)
        return skip(why);
    result.add({recordNameOf(ansiFromUtf8(std::string(entry.name.substr(0, 4 * kNameMaxChars)))),
                std::move(*code), entry.line},
               sink);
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
        return ImportResult::failed("a Flipper IR file of another version (" + quotedText(version) +
                                    "); Tavrel reads version 1");

    ImportResult result;
    Notes notes(result);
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
                finishEntry(*entry, result, notes, sink);
            entry = Entry{value, lineNumber, {}, {}};
            continue;
        }
        const auto known = std::find(kKeys.begin(), kKeys.end(), key);
        if (!entry) {
            notes.add(lineNumber, "not part of an entry (no \"name:\" before it)");
            continue;
        }
        if (known == kKeys.end()) {
            if (entry->why.empty())
                entry->why = "line " + std::to_string(lineNumber) + ": " +
                             quotedText(colon == std::string_view::npos ? line : key) +
                             " is not a key Flipper entries hold";
            continue;
        }
        auto& slot = entry->values[static_cast<std::size_t>(known - kKeys.begin())];
        if (slot && entry->why.empty())
            entry->why = std::string(key) + " given twice";
        slot = value;
    }
    if (entry)
        finishEntry(*entry, result, notes, sink);
    notes.finish();
    // Where entries were no codes, the notes say why, each of them; where there were none, the
    // file says so.
    if (result.codeCount == 0 && result.notes.empty())
        return ImportResult::failed("no Flipper IR entries that Tavrel reads");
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
    if (!options.bare && !options.continued)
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
        const std::optional<FlipperMessage> message = flipperEntryOf(signal, note);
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
        // The duty cycle as Flipper writes it ("0.330000"), the signal's own where it has one.
        const unsigned duty = signal.dutyPercent.value_or(33);
        char dutyText[16];
        std::snprintf(dutyText, sizeof dutyText, "%u.%02u0000", duty / 100, duty % 100);
        out.text +=
            "type: raw\nfrequency: " + std::to_string(hz) + "\nduty_cycle: " + dutyText + "\ndata:";
        for (const std::uint32_t micros : record.runs)
            out.text += " " + std::to_string(micros);
        out.text += '\n';
    }
    return out;
}

} // namespace tavrel
