#include "formats/Mode2.h"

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

constexpr std::uint32_t kEndingSpaceMicros = 120000;
constexpr std::uint32_t kLargestValue = 0xFFFFFF; // LIRC's durations are 24 bits
constexpr std::uint32_t kLongestPulseLine = 100000;
constexpr std::string_view kNameComment = "# name:";

enum class Kind { Pulse, Space, Timeout, Carrier };

struct Mode2Line {
    Kind kind = Kind::Pulse;
    std::uint32_t value = 0;
};

// A line as mode2 prints it: a keyword, blanks, a decimal number. Empty with `why` set for
// any other line.
std::optional<Mode2Line> mode2Line(std::string_view line, std::string& why)
{
    std::size_t gap = 0;
    while (gap < line.size() && line[gap] != ' ' && line[gap] != '\t')
        ++gap;
    const std::string_view keyword = line.substr(0, gap);
    std::size_t start = gap;
    while (start < line.size() && (line[start] == ' ' || line[start] == '\t'))
        ++start;
    const std::string_view number = line.substr(start); // the line ends trimmed
    // The keyword by its length, then its letters: no search through a table for every line.
    std::optional<Kind> known;
    if (keyword.size() == 5)
        known = keyword == "pulse"   ? std::optional(Kind::Pulse)
                : keyword == "space" ? std::optional(Kind::Space)
                                     : std::nullopt;
    else if (keyword.size() == 7)
        known = keyword == "timeout"   ? std::optional(Kind::Timeout)
                : keyword == "carrier" ? std::optional(Kind::Carrier)
                                       : std::nullopt;
    std::uint64_t value = 0;
    // The keyword and the number's length first: a long line of another format is told at once.
    bool digits = known && !number.empty() && number.size() <= 12;
    for (std::size_t i = 0; digits && i < number.size(); ++i) {
        digits = number[i] >= '0' && number[i] <= '9';
        value = value * 10 + static_cast<std::uint64_t>(number[i] - '0');
    }
    if (!digits) {
        why = "not a mode2 line (pulse, space, timeout or carrier and a number)";
        return std::nullopt;
    }
    if (*known != Kind::Carrier && value > kLargestValue) {
        why = joined({keyword, " ", number, " is beyond mode2's largest, ",
                      std::to_string(kLargestValue), " us"});
        return std::nullopt;
    }
    if (value > UINT32_MAX) { // said as written, never as the number it would be held at
        why = joined({keyword, " ", number, " Hz is beyond the highest carrier a signal holds, ",
                      std::to_string(UINT32_MAX), " Hz"});
        return std::nullopt;
    }
    return Mode2Line{*known, static_cast<std::uint32_t>(value)};
}

// "pulse 560" and a line end, without a string for each number.
void appendLine(std::string& text, std::string_view keyword, std::uint32_t value)
{
    char digits[12];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), value).ptr;
    text += keyword;
    text.append(digits, end);
    text += '\n';
}

// A code being read: its durations, pulse first.
struct Capture {
    std::vector<std::uint32_t> durations;
    std::size_t firstLine = 0;
    std::string name;
    bool open() const { return !durations.empty(); }
    bool endsWithPulse() const { return durations.size() % 2 == 1; }
    void add(bool pulse, std::uint32_t micros)
    {
        if (open() && endsWithPulse() == pulse)
            durations.back() = addedMicros(durations.back(), micros);
        else
            durations.push_back(micros);
    }
};

// True when a line of the text is a "timeout" line: then those lines end the codes, and a
// space of any length lies inside one.
bool holdsTimeoutLine(std::string_view text)
{
    constexpr std::string_view kTimeout = "timeout";
    for (std::size_t at = text.find(kTimeout); at != std::string_view::npos;
         at = text.find(kTimeout, at + 1)) {
        std::size_t start = at;
        while (start > 0 && (text[start - 1] == ' ' || text[start - 1] == '\t'))
            --start;
        const std::size_t after = at + kTimeout.size();
        if ((start == 0 || text[start - 1] == '\n' || text[start - 1] == '\r') &&
            after < text.size() && (text[after] == ' ' || text[after] == '\t'))
            return true;
    }
    return false;
}

} // namespace

ImportResult readMode2(std::string_view text, const std::string&, const CodeSink* sink)
{
    ImportResult result;
    SkippedLines skipped(result);
    std::optional<std::uint32_t> carrier; // mode2 prints one only where the receiver measures it
    Capture capture;
    std::string pendingName;
    std::size_t captures = 0;
    auto finish = [&] {
        if (!capture.open())
            return;
        ++captures;
        if (!capture.endsWithPulse())
            capture.durations.back() = std::min(capture.durations.back(), kEndingSpaceMicros);
        NamedSignal code;
        code.name = capture.name.empty() ? "capture " + std::to_string(captures)
                                         : recordNameOf(ansiFromUtf8(capture.name));
        code.signal.carrierHz = carrier;
        code.signal.intro = joinedDurations(capture.durations);
        code.line = capture.firstLine;
        result.add(std::move(code), sink);
        capture = {};
    };

    text = withoutBom(text);
    const bool timeoutsEnd = holdsTimeoutLine(text);
    std::size_t lineNumber = 0;
    LineReader lines(text);
    while (!lines.done()) {
        const std::string_view line = quicklyTrimmed(lines.next());
        ++lineNumber;
        if (!line.empty() && line.front() == '#' && line.starts_with(kNameComment)) {
            finish(); // a name begins the next code
            pendingName = std::string(trimmed(line.substr(kNameComment.size())));
            continue;
        }
        if (line.empty() || line.front() == '#')
            continue;
        std::string why;
        const auto parsed = mode2Line(line, why);
        if (!parsed) {
            skipped.skip(lineNumber, why);
            continue;
        }
        Kind kind = parsed->kind;
        if (kind == Kind::Pulse && parsed->value >= kEndingSpaceMicros)
            kind = Kind::Timeout; // no remote sends a burst this long: older mode2's timeout
        switch (kind) {
        case Kind::Carrier:
            carrier = parsed->value == 0 ? std::nullopt : std::optional(parsed->value);
            break;
        case Kind::Pulse:
            if (parsed->value == 0)
                break;
            if (!capture.open()) {
                capture.firstLine = lineNumber;
                capture.name = std::move(pendingName);
                pendingName.clear();
            }
            capture.add(true, parsed->value);
            break;
        case Kind::Space:
            // The silence before a code; and a space of 0 us, which parts nothing: the pulses
            // on either side are one pulse, as every writer sends them.
            if (!capture.open() || parsed->value == 0)
                break;
            capture.add(false, parsed->value);
            if (!timeoutsEnd && capture.durations.back() >= kEndingSpaceMicros)
                finish();
            break;
        case Kind::Timeout:
            if (!capture.open())
                break;
            capture.add(false, parsed->value);
            finish();
            break;
        }
    }
    finish();
    return skipped.finish("no pulses found: nothing in the file is a mode2 capture");
}

bool looksLikeMode2(std::string_view text)
{
    std::size_t mode2Lines = 0;
    std::size_t otherLines = 0;
    bool pulse = false;
    LineReader lines(withoutBom(text));
    std::string why; // unused; kept out of the loop so that no line allocates it again
    while (!lines.done()) {
        const std::string_view line = quicklyTrimmed(lines.next());
        if (line.empty() || line.front() == '#')
            continue;
        const auto parsed = mode2Line(line, why);
        if (parsed) {
            ++mode2Lines;
            pulse = pulse || parsed->kind == Kind::Pulse;
        } else {
            ++otherLines;
        }
    }
    return pulse && mode2Lines > otherLines;
}

ExportResult writeMode2(std::span<const ExportCode> codes, const ExportOptions& options)
{
    ExportResult out;
    if (!options.continued)
        out.text = "# Written by Tavrel: pulse and space durations in microseconds; a timeout line "
                   "ends each code.\n";
    std::optional<std::uint32_t> carrier;
    const std::vector<RecordToWrite> records = recordsToWrite(codes);
    std::size_t lines = 0;
    for (const RecordToWrite& record : records)
        lines += record.runs.size() + 3;
    out.text.reserve(textRoom(out.text.size() + lines * 14, options)); // "space 12345678\n" at most
    for (const RecordToWrite& record : records) {
        flushWhenLarge(out.text, options);
        if (!record.leftOut.empty()) {
            out.notes.push_back(record.leftOut);
            continue;
        }
        const std::string rowText = record.code->label + ": ";
        const std::optional<std::uint32_t> hz = record.code->signal.carrierHz;
        if (hz && carrier != hz)
            appendLine(out.text, "carrier ", *hz);
        carrier = hz;
        out.text +=
            "# name: " + utf8FromAnsi(exportName(record.code->name, record.code->number, false));
        out.text += '\n';
        std::uint32_t gap = 0;
        for (std::size_t i = 0; i < record.runs.size(); ++i) {
            const bool mark = i % 2 == 0;
            if (!mark && i + 1 == record.runs.size()) {
                gap = record.runs[i];
                break;
            }
            // A pulse line of 120 ms or more reads as a timeout: a longer pulse is written
            // as lines that add up to it.
            std::uint32_t left = record.runs[i];
            while (mark && left >= kEndingSpaceMicros) {
                appendLine(out.text, "pulse ", kLongestPulseLine);
                left -= kLongestPulseLine;
            }
            appendLine(out.text, mark ? "pulse " : "space ", left);
        }
        if (gap > kEndingSpaceMicros)
            out.notes.push_back(rowText + "its gap of " + std::to_string(gap) +
                                " us reads back as " + std::to_string(kEndingSpaceMicros) + " us");
        appendLine(out.text, "timeout ", gap);
    }
    return out;
}

} // namespace tavrel
