#include "formats/ProntoList.h"

#include "formats/TextLines.h"
#include "signal/Durations.h"
#include "signal/ProntoConverter.h"
#include "signal/Windows1252.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace tavrel {

namespace {

constexpr std::uint32_t kMaxWord = 0xFFFF;

bool isHexWord(std::string_view text)
{
    if (text.empty())
        return false;
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// For each carrier byte, the carrier word whose frequency, as the converter works it out,
// gives that byte back and lies nearest the byte's own frequency.
const std::array<std::uint16_t, 256>& carrierWords()
{
    static const std::array<std::uint16_t, 256> table = [] {
        std::array<std::uint16_t, 256> words{};
        std::array<double, 256> error{};
        error.fill(1e18);
        for (std::uint32_t word = 1; word <= kMaxWord; ++word) {
            const std::uint32_t freq = kProntoClockHz / word;
            const std::uint32_t divisor = kBlockClockHz / freq;
            if (divisor == 0 || divisor > 256)
                continue; // would wrap round to another carrier byte
            const std::size_t carrier = divisor - 1;
            const double off =
                std::abs(static_cast<double>(freq) -
                         static_cast<double>(kBlockClockHz) / static_cast<double>(carrier + 1));
            if (off < error[carrier]) {
                error[carrier] = off;
                words[carrier] = static_cast<std::uint16_t>(word);
            }
        }
        return words;
    }();
    return table;
}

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

ImportResult readProntoList(std::string_view text)
{
    ImportResult result;
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        const std::string_view line = trimmed(takeLine(text));
        ++lineNumber;
        if (line.empty() || line.front() == '#')
            continue;

        std::string_view name;
        std::string_view code = line;
        if (const std::size_t colon = line.rfind(':'); colon != std::string_view::npos) {
            name = trimmed(line.substr(0, colon));
            code = line.substr(colon + 1);
        } else if (const std::size_t tab = line.find('\t');
                   tab != std::string_view::npos && !isHexWord(line.substr(0, tab))) {
            name = trimmed(line.substr(0, tab));
            code = line.substr(tab + 1);
        }
        const std::string label = name.empty() ? std::string() : std::string(name) + ": ";
        if (trimmed(code).empty()) {
            result.notes.push_back({lineNumber, label + "no code after the name"});
            continue;
        }
        const auto converted = convertProntoCode(code);
        if (!converted) {
            result.notes.push_back({lineNumber, label + "not a learned Pronto code (" +
                                                    std::string(notLearnedText(converted.why())) +
                                                    ")"});
            continue;
        }
        if (converted->cut())
            result.notes.push_back({lineNumber, label + converted->cutNote()});
        result.codes.push_back({recordNameOf(ansiFromUtf8(name)), converted->block});
    }
    return result;
}

std::string prontoText(const SignalBlock& block)
{
    const std::uint32_t carrierWord = carrierWords()[block[0]];
    const std::uint32_t freq = carrierWord == 0 ? 0 : kProntoClockHz / carrierWord;
    const std::uint32_t period = freq == 0 ? 0 : 1000000u / freq;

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

    char word[8];
    std::string text = "0000";
    auto append = [&](std::uint32_t value) {
        std::snprintf(word, sizeof word, " %04X", static_cast<unsigned>(value));
        text += word;
    };
    append(carrierWord);
    append(static_cast<std::uint32_t>(pairs.size()));
    append(0);
    for (const auto& [on, off] : pairs) {
        append(on);
        append(off);
    }
    return text;
}

std::string writeProntoList(const CodeLibrary& library, const NameList& names)
{
    std::string text;
    for (std::size_t row = 0; row < kRecordCount; ++row) {
        if (!holdsCode(library.records[row]))
            continue;
        SignalBlock block{};
        std::copy(library.records[row].begin(), library.records[row].begin() + kNameOffset,
                  block.begin()); // the name field is no part of the code
        text += utf8FromAnsi(exportName(names[row], row, false));
        text += ": ";
        text += prontoText(block);
        text += '\n';
    }
    return text;
}

} // namespace tavrel
