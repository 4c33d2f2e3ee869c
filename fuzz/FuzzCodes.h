// What every reader's fuzz target checks of what it read: well-formed blocks, names within a
// record's 31 characters, notes on lines the text has; and a writer whose text reads back to
// the same blocks.
#pragma once

#include "FuzzCheck.h"
#include "formats/NamedCode.h"
#include "formats/Runs.h"

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

namespace tavrel::fuzz {

inline std::size_t linesOf(std::string_view text)
{
    std::size_t lines = 1; // ended by LF, CR LF or CR
    for (std::size_t i = 0; i < text.size(); ++i)
        lines +=
            text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'));
    return lines;
}

// A signal as every reader makes one: each sequence marks and spaces in turn, a mark first
// and a space last, no duration of 0 but a last space.
inline void checkSignal(const IrSignal& signal)
{
    for (const Durations* part : {&signal.intro, &signal.repeat, &signal.ending}) {
        FUZZ_CHECK(part->size() % 2 == 0);
        for (std::size_t i = 0; i + 1 < part->size(); ++i)
            FUZZ_CHECK((*part)[i] != 0);
    }
    FUZZ_CHECK(!signal.carrierHz || *signal.carrierHz != 0);
}

inline void checkResult(const ImportResult& result, std::string_view text)
{
    const std::size_t lines = linesOf(text);
    FUZZ_CHECK(!result.fileError || (result.codes.empty() && result.notes.empty()));
    for (const ImportNote& note : result.notes)
        FUZZ_CHECK(note.line <= lines);
    for (const NamedSignal& code : result.codes) {
        FUZZ_CHECK(code.name.size() <= kNameMaxChars);
        checkSignal(code.signal);
        const SignalBlock block = code.recordBlock();
        bool tail = false;
        for (std::size_t i = 1; i < block.size(); ++i) {
            tail = tail || block[i] == 0;
            FUZZ_CHECK(!tail || block[i] == 0); // no zero between elements
            FUZZ_CHECK(block[i] != 0xFF && block[i] != 0x7F);
            FUZZ_CHECK(i < kNameOffset || block[i] == 0); // a record's bytes only
        }
    }
}

// The codes of `result` stored in `library` from row 0 down, as a library's export takes them.
inline std::vector<ExportCode> storedCodes(const ImportResult& result, CodeLibrary& library,
                                           NameList& names)
{
    for (std::size_t row = 0; row < result.codes.size(); ++row) {
        putBlock(library, row, result.codes[row].recordBlock());
        names[row] = result.codes[row].name;
    }
    return libraryCodes(library, names);
}

// The codes in a library, written by `write` and read back by `read`: the same blocks, in
// order, where `same(row)` says the format keeps that one exactly.
template <typename Write, typename Read, typename Same>
void checkRoundTrip(const ImportResult& result, Write write, Read read, Same same)
{
    if (result.codes.empty() || result.codes.size() > 64)
        return;
    CodeLibrary library;
    NameList names;
    const std::vector<ExportCode> codes = storedCodes(result, library, names);
    const ExportResult out = write(std::span<const ExportCode>(codes), ExportOptions{});
    const ImportResult back = read(out.text, std::string("fuzz"), nullptr);
    // Handed to a sink, as a conversion asks, the codes are the same ones, none kept.
    std::vector<NamedSignal> handed;
    const CodeSink sink = [&handed](NamedSignal&& code) { handed.push_back(std::move(code)); };
    const ImportResult sunk = read(out.text, std::string("fuzz"), &sink);
    FUZZ_CHECK(sunk.codes.empty() && sunk.codeCount == back.codes.size());
    FUZZ_CHECK(handed.size() == back.codes.size());
    for (std::size_t k = 0; k < handed.size(); ++k)
        FUZZ_CHECK(handed[k].recordBlock() == back.codes[k].recordBlock() &&
                   handed[k].name == back.codes[k].name);
    std::size_t at = 0;
    for (std::size_t row = 0; row < result.codes.size(); ++row) {
        if (blockSignal(std::span(library.records[row]).first(kNameOffset)).empty())
            continue; // left out: no pulse
        FUZZ_CHECK(at < back.codes.size());
        // A space before the first pulse is not sent, so such a code comes back without it.
        if (same(row) && isMark(result.codes[row].recordBlock()[1]))
            FUZZ_CHECK(back.codes[at].recordBlock() == result.codes[row].recordBlock());
        ++at;
    }
    FUZZ_CHECK(at == back.codes.size());
}

} // namespace tavrel::fuzz
