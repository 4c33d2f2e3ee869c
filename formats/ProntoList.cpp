#include "formats/ProntoList.h"

#include "formats/SkippedLines.h"
#include "formats/TextLines.h"
#include "signal/Durations.h"
#include "signal/ProntoConverter.h"
#include "signal/Windows1252.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unordered_map>

namespace tavrel {

namespace {

constexpr std::uint32_t kMaxWord = 0xFFFF;
constexpr std::size_t kHeaderWords = 4; // form, carrier, once pairs, repeat pairs

bool isHexWord(std::string_view text)
{
    if (text.empty())
        return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    return true;
}

// Each character of a code's text: a hex digit's value, kGap between words, kOther for the
// rest. One lookup a character: a list's lines are long.
constexpr std::int8_t kGap = -1;
constexpr std::int8_t kOther = -2;
constexpr std::array<std::int8_t, 256> kCharClass = [] {
    std::array<std::int8_t, 256> table{};
    table.fill(kOther);
    for (std::size_t c = 0; c < 10; ++c)
        table['0' + c] = static_cast<std::int8_t>(c);
    for (std::size_t c = 0; c < 6; ++c) {
        table['a' + c] = static_cast<std::int8_t>(10 + c);
        table['A' + c] = static_cast<std::int8_t>(10 + c);
    }
    for (const char gap : {'"', ' ', '\t', '\n', '\v', '\f', '\r'})
        table[static_cast<unsigned char>(gap)] = kGap;
    return table;
}();

std::int8_t classOf(char c)
{
    return kCharClass[static_cast<unsigned char>(c)];
}

// The words of a code's text as the converter reads them: the first kMaxWords, the rest 0.
// The array is kept from line to line; only what the line before set is cleared.
struct LineWords {
    WordArray values{};
    std::size_t count = 0;  // the words in the text
    std::size_t filled = 0; // values the last line set
};

// Why word `number`, starting at `start`, is not a Pronto word.
std::string badWord(std::string_view code, std::size_t start, std::size_t number)
{
    std::size_t end = start;
    while (end < code.size() && classOf(code[end]) != kGap)
        ++end;
    const std::string_view word = code.substr(start, end - start);
    constexpr std::size_t kShown = 12;
    const bool printable =
        word.size() <= kShown &&
        std::all_of(word.begin(), word.end(), [](char c) { return c > ' ' && c < 0x7F; });
    return "word " + std::to_string(number) +
           (printable ? " (\"" + std::string(word) + "\")" : std::string()) +
           " is not 1 to 4 hex digits";
}

// Why a code's text is not all Pronto words, each one to four hex digits; empty when it is.
// Anything else (a "pulse 8880" line, a sentence, random bytes) is not a code, where the
// converter's own rules would read each such word as 0. The words are read into `words` in the
// same pass.
std::string notAllWords(std::string_view code, LineWords& words)
{
    std::fill_n(words.values.begin(), words.filled, std::uint16_t{0});
    words.filled = 0;
    words.count = 0;
    std::size_t i = 0;
    while (i < code.size()) {
        std::int8_t kind = classOf(code[i]);
        if (kind == kGap) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        std::uint32_t value = 0;
        while (kind >= 0 && i - start < 4) {
            value = value * 16 + static_cast<std::uint32_t>(kind);
            ++i;
            kind = i < code.size() ? classOf(code[i]) : kGap;
        }
        ++words.count;
        if (kind != kGap) // a fifth digit, or a character no word holds
            return badWord(code, start, words.count);
        if (words.count <= words.values.size()) {
            words.values[words.count - 1] = static_cast<std::uint16_t>(value);
            words.filled = words.count;
        }
    }
    return {};
}

// " %04X" of a value, without printf's parsing of its format for every word.
void appendWord(std::string& text, std::uint32_t value)
{
    if (value > kMaxWord) { // a count no code reaches: more digits, as %04X writes them
        char wide[16];
        std::snprintf(wide, sizeof wide, " %04X", static_cast<unsigned>(value));
        text += wide;
        return;
    }
    constexpr std::string_view kHex = "0123456789ABCDEF";
    const char word[5] = {' ', kHex[(value >> 12) & 0xF], kHex[(value >> 8) & 0xF],
                          kHex[(value >> 4) & 0xF], kHex[value & 0xF]};
    text.append(word, sizeof word);
}

// A name as the list writes it: in double quotes, each quote in it doubled, when it begins
// with '#' (else the line would read as a comment) or '"', or holds a colon.
std::string listName(const std::string& name)
{
    if (name.front() != '#' && name.front() != '"' && name.find(':') == std::string::npos)
        return name;
    std::string quoted = "\"";
    for (char c : name)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

constexpr std::uint32_t blockHzOf(std::size_t carrier)
{
    return kBlockClockHz / (static_cast<std::uint32_t>(carrier) + 1);
}

constexpr std::uint32_t distance(std::uint32_t a, std::uint32_t b)
{
    return a > b ? a - b : b - a;
}

// For each carrier byte, the carrier word the export writes and the byte it converts back to,
// worked out at compile time. A word whose period comes to 0 us (above 1 MHz: words up to 4)
// would turn every duration into 0, and one below 18 kHz wraps round to a high carrier byte
// (every word beyond 300 is below 13.9 kHz); neither is used. Of the words that convert back
// to a byte, the one whose frequency lies nearest the byte's own is taken (the first of
// equals); a byte that no word reaches gets the word of the byte nearest it in hertz that one
// does (the lower byte of two as near). A byte's hertz fall as the byte rises, so that byte
// is the nearest reached one below it or above it.
constexpr std::array<ProntoCarrier, 256> kCarrierTable = [] {
    constexpr std::uint32_t kLastWord = 300;
    std::array<ProntoCarrier, 256> exact{};
    std::array<std::uint32_t, 256> error{};
    error.fill(UINT32_MAX);
    for (std::uint32_t word = 1; word <= kLastWord; ++word) {
        const std::uint32_t freq = kProntoClockHz / word;
        const std::uint32_t divisor = kBlockClockHz / freq;
        if (1000000u / freq == 0 || divisor > 256)
            continue;
        const std::size_t carrier = divisor - 1;
        if (const std::uint32_t off = distance(freq, blockHzOf(carrier)); off < error[carrier]) {
            error[carrier] = off;
            exact[carrier] = {static_cast<std::uint16_t>(word), static_cast<std::uint8_t>(carrier)};
        }
    }
    std::array<ProntoCarrier, 256> nearest{};
    for (std::size_t carrier = 0; carrier < nearest.size(); ++carrier) {
        std::size_t below = exact.size(); // none
        for (std::size_t r = carrier + 1; r-- > 0;)
            if (exact[r].word != 0) {
                below = r;
                break;
            }
        std::size_t above = exact.size();
        for (std::size_t r = carrier; r < exact.size(); ++r)
            if (exact[r].word != 0) {
                above = r;
                break;
            }
        const std::uint32_t hz = blockHzOf(carrier);
        const bool takeBelow = above == exact.size() ||
                               (below != exact.size() &&
                                distance(blockHzOf(below), hz) <= distance(blockHzOf(above), hz));
        nearest[carrier] = exact[takeBelow ? below : above];
    }
    return nearest;
}();
static_assert(kCarrierTable[0].word == 5 && kCarrierTable[0].byte == 4);
static_assert(kCarrierTable[120].word == 109 && kCarrierTable[255].word == 231);

// One element as the encoder writes it: long-run bytes and a remainder, of one kind.
struct Element {
    bool mark = false;
    std::uint32_t units = 0;     // as stored, the encoder's two units included
    std::uint32_t remainder = 0; // the units of the byte after the long runs, if any
};

std::vector<Element> elementsOf(const SignalBlock& block)
{
    std::vector<Element> elements;
    std::size_t i = 1;
    while (i < block.size() && block[i] != 0) {
        Element element{isMark(block[i]), 0, 0};
        while (i < block.size() && block[i] != 0 && isMark(block[i]) == element.mark) {
            const std::uint32_t units = block[i++] & 0x7Fu;
            element.units += units;
            if (units != kLongRunUnits) {
                element.remainder = units;
                break; // a remainder ends the element
            }
        }
        elements.push_back(element);
    }
    return elements;
}

// The Pronto word for a duration of `units` whole units before the encoder's adjustment:
// for periods up to 40 us the smallest word that rounds up to exactly those units, beyond
// that the nearest word (a duration may then drift by up to one period).
std::uint32_t wordFor(std::uint32_t units, std::uint32_t period)
{
    if (units == 0 || period == 0)
        return 0;
    const std::uint32_t word = period <= kUnitMicros ? (units - 1) * kUnitMicros / period + 1
                                                     : (units * kUnitMicros + period / 2) / period;
    return word == 0 ? 1 : word; // may exceed a word; the caller splits or caps
}

// The units to write for an element: as the code meant them, a mark at least one.
std::uint32_t rawUnits(const Element& element)
{
    const std::uint32_t units = unadjustedUnits(element.mark, element.units);
    return element.mark ? std::max<std::uint32_t>(units, 1) : units;
}

// Bytes of one kind may hold several elements the encoder wrote back to back (a pair with no
// mark after a long space, say). Where one word cannot hold them together, they are written
// as several, each of whole long-run bytes, and the remainder, which encode to the same bytes.
void splitToFit(Element rest, std::uint32_t period, std::vector<Element>& out)
{
    while (wordFor(rawUnits(rest), period) > kMaxWord && rest.units > rest.remainder) {
        const std::uint32_t longBytes = (rest.units - rest.remainder) / kLongRunUnits;
        std::uint32_t fit = longBytes;
        while (fit > 1 && wordFor(rawUnits({rest.mark, fit * kLongRunUnits, 0}), period) > kMaxWord)
            --fit;
        out.push_back({rest.mark, fit * kLongRunUnits, 0});
        rest.units -= fit * kLongRunUnits;
    }
    if (rest.units > 0)
        out.push_back(rest);
}

} // namespace

namespace {

// One line of a list read: its name, and its code (the converter's bytes of it for a record
// and its signal with the notes on it) or why it holds none.
struct ListLine {
    std::string name;
    std::optional<EncodedBlock> block;
    std::optional<ProntoSignal> signal;
    std::string why; // when there is no code
};

// A line's name and its code's text.
std::pair<std::string_view, std::string_view> splitListLine(std::string_view line)
{
    if (const std::size_t colon = lastOf(line, ':'); colon != std::string_view::npos)
        return {trimmed(line.substr(0, colon)), line.substr(colon + 1)};
    if (const std::size_t tab = line.find('\t');
        tab != std::string_view::npos && !isHexWord(line.substr(0, tab)))
        return {trimmed(line.substr(0, tab)), line.substr(tab + 1)};
    return {{}, line};
}

// A line's code read, without its name.
ListLine readListCode(std::string_view code, LineWords& lineWords)
{
    ListLine out{{}, std::nullopt, std::nullopt, {}};
    if (std::string why = notAllWords(code, lineWords); !why.empty()) {
        out.why = "not a learned Pronto code (" + why + ")";
        return out;
    }
    const std::size_t words = lineWords.count;
    if (words == 0) {
        out.why = "no code after the name";
        return out;
    }
    const std::size_t wordsRead = std::min(words, kMaxWords);
    const auto converted = convertProntoWords(lineWords.values, wordsRead, Destination::Record);
    NotLearned notLearned{};
    if (!converted)
        out.why =
            "not a learned Pronto code (" + std::string(notLearnedText(converted.why())) + ")";
    else if (words < kHeaderWords)
        out.why = "not a learned Pronto code (its header of four words is cut short)";
    else if (converted->block[1] == 0)
        out.why = words == kHeaderWords ? "no signal: it holds no burst pairs"
                                        : "no signal: its durations are all 0";
    else if (out.signal = prontoSignal(lineWords.values, wordsRead, notLearned); !out.signal)
        out.why = "not a learned Pronto code (" + std::string(notLearnedText(notLearned)) + ")";
    else
        out.block = *converted;
    return out;
}

ListLine readListLine(std::string_view line, LineWords& lineWords)
{
    const auto [nameText, code] = splitListLine(line);
    ListLine out = readListCode(code, lineWords);
    out.name = unquotedName(nameText);
    return out;
}

// A code's text read: the line without its name, and the record's block it makes.
struct Converted {
    ListLine line;
    std::shared_ptr<const EncodedBlock> record; // where the line holds a code
};

// The codes of a list read so far, by their text, so that a list that holds a code many times
// (one device's keys, a code for each of many names) converts it once; at most this many, so
// that a list read into a sink keeps no more than a library's worth.
constexpr std::size_t kCodesKept = 1024;

} // namespace

std::string unquotedName(std::string_view name)
{
    if (name.size() < 2 || name.front() != '"' || name.back() != '"')
        return std::string(name);
    std::string plain;
    const std::string_view inner = name.substr(1, name.size() - 2);
    for (std::size_t i = 0; i < inner.size(); ++i) {
        plain += inner[i];
        if (inner[i] == '"' && i + 1 < inner.size() && inner[i + 1] == '"')
            ++i;
    }
    return plain;
}

ImportResult readProntoList(std::string_view text, const CodeSink* sink)
{
    ImportResult result;
    SkippedLines skipped(result);
    text = withoutBom(text);
    if (sink == nullptr || !*sink) { // room for a code a line, up to a library's worth
        std::size_t lines = 1;
        for (std::size_t at = text.find('\n'); at != std::string_view::npos && lines < kRecordCount;
             at = text.find('\n', at + 1))
            ++lines;
        result.codes.reserve(lines);
    }
    LineWords lineWords;
    std::unordered_map<std::string_view, Converted> converted;
    std::size_t lineNumber = 0;
    LineReader reader(text);
    while (!reader.done()) {
        const std::string_view line = trimmed(reader.next());
        ++lineNumber;
        if (line.empty())
            continue;
        if (line.front() == '#') {
            // A comment, also where it holds a code: said, as the code may be meant (a name
            // that begins with '#' goes in double quotes).
            if (ListLine commented = readListLine(line.substr(1), lineWords); commented.block)
                skipped.skip(lineNumber, "a comment that holds a whole code: not read (a name "
                                         "that begins with # is read in double quotes)");
            continue;
        }
        const auto [nameText, codeText] = splitListLine(line);
        auto cached = converted.find(codeText);
        if (cached == converted.end()) {
            if (converted.size() == kCodesKept)
                converted.clear();
            Converted made{readListCode(codeText, lineWords), nullptr};
            if (made.line.block) {
                // A library keeps the converter's own bytes of the code, as Convert gives them,
                // with its notes on what a record could not hold (the header's note is the
                // reader's); codes of one text share them.
                EncodedBlock record = std::move(*made.line.block);
                const auto& own = made.line.signal->notes;
                std::erase_if(record.notes, [&](const std::string& note) {
                    return std::find(own.begin(), own.end(), note) != own.end();
                });
                made.record = std::make_shared<const EncodedBlock>(std::move(record));
            }
            cached = converted.emplace(codeText, std::move(made)).first;
        }
        const Converted& read = cached->second;
        const std::string name = unquotedName(nameText);
        auto labelled = [&](const std::string& reason) {
            return name.empty() ? reason : joined({name, ": ", reason});
        };
        if (!read.record) {
            skipped.skip(lineNumber, labelled(read.line.why));
            continue;
        }
        for (const std::string& note : read.line.signal->notes)
            result.notes.push_back({lineNumber, labelled(note)});
        NamedSignal named{recordNameOf(ansiFromUtf8(name)), read.line.signal->signal, lineNumber};
        named.block = read.record;
        result.add(std::move(named), sink);
    }
    // The last resort of every import: a text in which nothing is a code says so in general
    // terms, as it may be no list at all.
    if (result.codeCount == 0)
        return ImportResult::failed(std::string(kNoCodesFound));
    return skipped.finish(kNoCodesFound);
}

ProntoCarrier prontoCarrier(std::uint8_t carrier)
{
    return kCarrierTable[carrier];
}

std::string prontoText(const SignalBlock& block)
{
    const std::uint32_t carrierWord = prontoCarrier(block[0]).word;
    const std::uint32_t period = 1000000u / (kProntoClockHz / carrierWord);

    std::vector<Element> elements;
    for (const Element& element : elementsOf(block))
        splitToFit(element, period, elements);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        std::uint32_t on = 0;
        std::uint32_t off = 0;
        if (elements[i].mark) {
            on = wordFor(rawUnits(elements[i]), period);
            if (i + 1 < elements.size() && !elements[i + 1].mark)
                off = wordFor(rawUnits(elements[++i]), period);
        } else {
            off = wordFor(rawUnits(elements[i]), period);
        }
        on = std::min(on, kMaxWord);
        off = std::min(off, kMaxWord);
        pairs.emplace_back(on, off);
    }

    std::string text = "0000";
    text.reserve(5 * (4 + 2 * pairs.size()));
    auto append = [&](std::uint32_t value) { appendWord(text, value); };
    append(carrierWord);
    append(static_cast<std::uint32_t>(pairs.size()));
    append(0);
    for (const auto& [on, off] : pairs) {
        append(on);
        append(off);
    }
    return text;
}

std::string prontoText(std::uint32_t carrierHz, std::span<const std::uint32_t> once,
                       std::span<const std::uint32_t> repeat)
{
    const auto hz = static_cast<double>(std::max<std::uint32_t>(carrierHz, 1));
    const auto word = std::clamp<std::uint32_t>(
        static_cast<std::uint32_t>(std::lround(kProntoClockHz / hz)), 1, kMaxWord);
    const double periodMicros = word * 1e6 / kProntoClockHz;
    std::string text = "0000";
    text.reserve(5 * (4 + once.size() + repeat.size() + 2));
    auto append = [&](std::uint32_t value) { appendWord(text, value); };
    append(word);
    append(static_cast<std::uint32_t>((once.size() + 1) / 2));
    append(static_cast<std::uint32_t>((repeat.size() + 1) / 2));
    for (const auto part : {once, repeat}) {
        for (const std::uint32_t micros : part)
            append(
                std::min(kMaxWord, static_cast<std::uint32_t>(std::lround(micros / periodMicros))));
        if (part.size() % 2 == 1)
            append(0);
    }
    return text;
}

// What the Pronto reader reads gives its words back.
std::string prontoTextOfSignal(const IrSignal& signal)
{
    Durations once = signal.intro;
    once.insert(once.end(), signal.ending.begin(), signal.ending.end());
    return prontoText(signal.carrierOr(kUnstatedCarrierHz), once, signal.repeat);
}

ExportResult writeProntoList(std::span<const ExportCode> codes, const ExportOptions& options)
{
    ExportResult out;
    // Room for the whole text at once, so it is not copied as it grows: a name, and a word of
    // five characters for each element byte or duration (a pair takes two) and the header's
    // four.
    std::size_t size = 0;
    for (const ExportCode& code : codes)
        size +=
            code.name.size() + 8 +
            5 * (4 + (code.record.empty() ? code.signal.intro.size() + code.signal.repeat.size() +
                                                code.signal.ending.size()
                                          : std::min(code.record.size(), kNameOffset)));
    out.text.reserve(textRoom(size, options));
    for (const ExportCode& code : codes) {
        flushWhenLarge(out.text, options);
        const std::string label = code.label + ": ";
        if (code.record.empty()) { // a code read from a file: its signal as it was read
            if (code.signal.empty()) {
                out.notes.push_back(label + "no pulse to send; left out");
                continue;
            }
            if (!options.bare) {
                out.text += listName(utf8FromAnsi(exportName(code.name, code.number, false)));
                out.text += ": ";
            }
            out.text += prontoTextOfSignal(code.signal);
            out.text += '\n';
            continue;
        }
        if (code.record.size() < 2 || code.record[1] == 0) {
            out.notes.push_back(label + "no duration before its first zero byte; left out");
            continue;
        }
        SignalBlock block{}; // the name field, and anything after it, is no part of the code
        std::copy_n(code.record.begin(), std::min(code.record.size(), kNameOffset), block.begin());
        if (const ProntoCarrier carrier = prontoCarrier(block[0]); carrier.byte != block[0])
            out.notes.push_back(
                label + "no Pronto carrier word converts back to carrier byte " +
                std::to_string(block[0]) + " (" + std::to_string(carrierHzOfByte(block[0])) +
                " Hz); written as the nearest that does, byte " + std::to_string(carrier.byte) +
                " (" + std::to_string(carrierHzOfByte(carrier.byte)) + " Hz)");
        if (!options.bare) {
            out.text += listName(utf8FromAnsi(exportName(code.name, code.number, false)));
            out.text += ": ";
        }
        out.text += prontoText(block);
        out.text += '\n';
    }
    return out;
}

} // namespace tavrel
