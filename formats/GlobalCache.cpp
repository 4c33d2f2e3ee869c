#include "formats/GlobalCache.h"

#include "formats/Runs.h"
#include "formats/SkippedLines.h"
#include "formats/TextLines.h"
#include "signal/Durations.h"
#include "signal/Windows1252.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace tavrel {

namespace {

constexpr std::string_view kSendir = "sendir,";
constexpr std::string_view kCodeSetHeader = "function, code1, hexcode1, code2, hexcode2";
constexpr std::uint32_t kLowestHz = 15000;
constexpr std::uint32_t kHighestHz = 500000;
constexpr std::uint32_t kLargestCount = 65535;
constexpr std::size_t kHeaderFields = 6; // sendir, connector, ID, frequency, repeat, offset

// A line split into its name and its sendir command; `why` says what else it is.
struct SendirLine {
    std::string name;
    std::string_view command; // from "sendir," to the end of the command
    std::string why;          // when `command` is empty
};

// A code set line: "NAME","sendir,...","0000 ...",... (a quote doubled inside a field).
SendirLine codeSetLine(std::string_view line)
{
    SendirLine out;
    std::size_t i = 1;
    for (; i < line.size(); ++i) {
        if (line[i] != '"') {
            out.name += line[i];
        } else if (i + 1 < line.size() && line[i + 1] == '"') {
            out.name += '"';
            ++i;
        } else {
            break;
        }
    }
    std::string_view rest = i < line.size() ? line.substr(i + 1) : std::string_view{};
    rest = trimmed(rest);
    if (!rest.starts_with(',')) {
        out.why = "not a code set line (\"NAME\",\"sendir,...\")";
        return out;
    }
    rest = trimmed(rest.substr(1));
    if (!rest.starts_with("\"") || !rest.substr(1).starts_with(kSendir)) {
        out.why = "no sendir command in its second field";
        return out;
    }
    rest.remove_prefix(1);
    out.command = rest.substr(0, rest.find('"'));
    return out;
}

SendirLine splitLine(std::string_view line)
{
    if (line.front() == '"')
        return codeSetLine(line);
    SendirLine out;
    const std::size_t at = line.rfind(kSendir);
    if (at == std::string_view::npos) {
        out.why = "not a sendir command";
        return out;
    }
    const std::string_view prefix = trimmed(line.substr(0, at));
    if (!prefix.empty() && prefix.back() != ':') {
        out.why = "not a sendir command (no colon between the name and \"sendir\")";
        return out;
    }
    out.name = std::string(trimmed(prefix.substr(0, prefix.empty() ? 0 : prefix.size() - 1)));
    out.command = trimmed(line.substr(at));
    return out;
}

std::optional<std::uint32_t> numberOf(std::string_view field)
{
    field = trimmed(field);
    if (field.empty() || field.size() > 9 ||
        !std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::uint32_t value = 0;
    std::from_chars(field.data(), field.data() + field.size(), value);
    return value;
}

// "1:1": a module and a port.
bool isConnector(std::string_view field)
{
    field = trimmed(field);
    const std::size_t colon = field.find(':');
    return colon != std::string_view::npos && numberOf(field.substr(0, colon)) &&
           numberOf(field.substr(colon + 1));
}

struct Sendir {
    std::uint32_t hz = 0;
    // Where the part sent again while a key is held begins (1 for the first count).
    std::size_t offset = 1;
    std::vector<std::uint32_t> micros;
};

// The next comma-separated field of `rest`, which keeps what follows the comma; `more` is
// false once the last field is taken.
std::string_view nextField(std::string_view& rest, bool& more)
{
    const std::size_t comma = rest.find(',');
    const std::string_view field = rest.substr(0, comma);
    more = comma != std::string_view::npos;
    rest = more ? rest.substr(comma + 1) : std::string_view{};
    return field;
}

// The command's frequency and durations, or why it is not a sendir command Tavrel reads. A
// refused value is quoted as written. The counts are read one after another, no list of them
// made first.
std::optional<Sendir> parseSendir(std::string_view command, std::string& why)
{
    std::string_view header[kHeaderFields];
    bool more = true;
    for (std::size_t i = 0; i < kHeaderFields && more; ++i)
        header[i] = nextField(command, more);
    if (!more) {
        why = "a sendir command holds a connector, an ID, a frequency, a repeat count, an "
              "offset and on/off counts";
        return std::nullopt;
    }
    if (!isConnector(header[1]) || !numberOf(header[2]) || !numberOf(header[4]) ||
        !numberOf(header[5])) {
        why = "its connector, ID, repeat count or offset is not a number";
        return std::nullopt;
    }
    const auto hz = numberOf(header[3]);
    if (!hz || *hz < kLowestHz || *hz > kHighestHz) {
        why = "its frequency " + quoted(trimmed(header[3])) + " is not " +
              std::to_string(kLowestHz) + " to " + std::to_string(kHighestHz) + " Hz";
        return std::nullopt;
    }
    // Their number first, so a command refused for it holds no memory for them.
    const auto total =
        static_cast<std::size_t>(std::count(command.begin(), command.end(), ',')) + 1;
    if (total < 2) {
        why = "a sendir command holds a connector, an ID, a frequency, a repeat count, an "
              "offset and on/off counts";
        return std::nullopt;
    }
    const auto letter = [](char c) { return c >= 'A' && c <= 'O'; };
    if (total % 2 != 0 && std::none_of(command.begin(), command.end(), letter)) {
        why = "an odd number of on/off counts (" + std::to_string(total) + ")";
        return std::nullopt;
    }
    Sendir out{*hz, 1, {}};
    // An offset that starts no pair, or lies beyond the counts, sends the whole sequence again.
    if (const auto offset = numberOf(header[5]); offset && *offset % 2 == 1 && *offset <= total)
        out.offset = static_cast<std::size_t>(*offset);
    out.micros.reserve(total);
    std::size_t counts = 0;
    while (more) {
        const std::string_view field = trimmed(nextField(command, more));
        ++counts;
        const bool digits = !field.empty() && std::all_of(field.begin(), field.end(), [](char c) {
            return c >= '0' && c <= '9';
        });
        if (!digits) {
            const bool letters = std::any_of(field.begin(), field.end(), letter);
            why = letters ? "a compressed code (letters stand for pairs): not read"
                          : "count " + std::to_string(counts) + " (" + quoted(field) +
                                ") is not a number";
            return std::nullopt;
        }
        const auto count = numberOf(field); // none beyond nine digits
        if (!count || *count == 0 || *count > kLargestCount) {
            why = "count " + std::to_string(counts) + " (" + asWritten(field) + ") is not 1 to " +
                  std::to_string(kLargestCount);
            return std::nullopt;
        }
        out.micros.push_back(periodsToMicros(*count, {1000000, *hz}));
    }
    return out;
}

bool passedOver(std::string_view line)
{
    return line.empty() || line.front() == '#' || line == kCodeSetHeader;
}

} // namespace

ImportResult readGlobalCache(std::string_view text, const std::string&, const CodeSink* sink)
{
    ImportResult result;
    SkippedLines skipped(result);
    text = withoutBom(text);
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        const std::string_view line = trimmed(takeLine(text));
        ++lineNumber;
        if (passedOver(line))
            continue;
        const SendirLine split = splitLine(line);
        const std::string label = split.name.empty() ? std::string() : split.name + ": ";
        if (split.command.empty()) {
            skipped.skip(lineNumber, label + split.why);
            continue;
        }
        std::string why;
        const auto sendir = parseSendir(split.command, why);
        if (!sendir) {
            skipped.skip(lineNumber, label + why);
            continue;
        }
        NamedSignal code;
        code.name = recordNameOf(ansiFromUtf8(split.name));
        code.signal.carrierHz = sendir->hz;
        // The counts before the offset are sent once, those from it on again while held.
        const std::span<const std::uint32_t> counts = sendir->micros;
        code.signal.intro = joinedDurations(counts.first(sendir->offset - 1));
        code.signal.repeat = joinedDurations(counts.subspan(sendir->offset - 1));
        code.line = lineNumber;
        result.add(std::move(code), sink);
    }
    return skipped.finish("no sendir commands found");
}

bool looksLikeGlobalCache(std::string_view text)
{
    LineReader lines(withoutBom(text));
    while (!lines.done()) {
        const std::string_view line = trimmed(lines.next());
        // A line without the command's name is none (a forward search is the quick one).
        if (!passedOver(line) && line.find(kSendir) != std::string_view::npos &&
            !splitLine(line).command.empty())
            return true;
    }
    return false;
}

ExportResult writeGlobalCache(std::span<const ExportCode> codes, const ExportOptions& options)
{
    ExportResult out;
    for (const RecordToWrite& record : recordsToWrite(codes)) {
        flushWhenLarge(out.text, options);
        if (!record.leftOut.empty()) {
            out.notes.push_back(record.leftOut);
            continue;
        }
        const std::string rowText = record.code->label + ": ";
        std::uint32_t hz = record.code->signal.carrierOr(kUnstatedCarrierHz);
        if (hz > kHighestHz) {
            out.notes.push_back(rowText + "its carrier of " + std::to_string(hz) +
                                " Hz is written as " + std::to_string(kHighestHz) +
                                " Hz, the highest a sendir command takes");
            hz = kHighestHz;
        }
        std::string counts;
        bool capped = false;
        // A library's code as counts that give its record's bytes back; a code read from a
        // file as the nearest count of periods to each duration.
        const bool nearest = record.code->record.empty();
        for (const std::uint32_t micros : record.runs) {
            const std::uint64_t count = nearest ? (std::uint64_t{micros} * hz + 500000) / 1000000
                                                : periodsForMicros(micros, {1000000, hz});
            capped = capped || count > kLargestCount;
            counts += "," + std::to_string(std::min<std::uint64_t>(count, kLargestCount));
        }
        if (capped)
            out.notes.push_back(rowText + "a duration beyond 65535 periods is written as 65535");
        if (record.runs.size() % 2 == 1) { // it ends with a mark
            counts += ",1";
            out.notes.push_back(rowText + "it ends in a pulse; written with an off time of "
                                          "one period after it");
        }
        const std::string name =
            utf8FromAnsi(exportName(record.code->name, record.code->number, false));
        // A signal's repeat begins after its intro: the offset says where, so a device holding
        // the key sends the repeat again.
        const IrSignal& signal = record.code->signal;
        std::size_t offset = 1;
        if (!signal.intro.empty() && !signal.repeat.empty() && signal.ending.empty() &&
            signal.intro.back() != 0 && record.runs.size() > signal.intro.size())
            offset = signal.intro.size() + 1;
        const std::string command =
            "sendir,1:1,1," + std::to_string(hz) + ",1," + std::to_string(offset) + counts;
        if (options.bare) {
            out.text += command + "\n";
        } else if (name.front() == '#' || name.front() == '"') {
            std::string quoted;
            for (const char c : name)
                quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
            out.text += joined({"\"", quoted, "\",\"", command, "\"\n"});
        } else {
            out.text += joined({name, ": ", command, "\n"});
        }
    }
    return out;
}

} // namespace tavrel
