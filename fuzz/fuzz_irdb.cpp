// Any text as an IRDB file: notes point at lines of the text, at most a code a row, with
// names within 31 characters, each one a code the decoder names; and the text's
// first line taken as a protocol and its numbers renders or says why, never both.
#include "FuzzCheck.h"
#include "formats/Irdb.h"
#include "formats/SkippedLines.h"
#include "protocols/Decode.h"
#include "protocols/Render.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tavrel;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ImportResult result = readIrdb(text, "fuzz.csv");

    std::size_t lines = 1; // ended by LF, CR LF or CR
    for (std::size_t i = 0; i < text.size(); ++i)
        lines +=
            text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'));
    FUZZ_CHECK(result.codes.size() < lines); // a code a row at most, the header none
    FUZZ_CHECK(result.notes.size() <= kNotedLines + 1 + result.codes.size());
    FUZZ_CHECK(!result.fileError || (result.codes.empty() && result.notes.empty()));
    for (const ImportNote& note : result.notes)
        FUZZ_CHECK(note.line >= 2 && note.line <= lines);
    for (const NamedSignal& code : result.codes) {
        FUZZ_CHECK(!code.name.empty() && code.name.size() <= kNameMaxChars);
        FUZZ_CHECK(!decodeSignal(code.signal).empty());
    }

    // "NAME=VALUE" words after a protocol's name, up to the first line end.
    const std::string_view line = text.substr(0, text.find_first_of("\r\n"));
    std::vector<RenderParamText> params;
    std::string_view protocol;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t end = std::min(line.find(' ', at), line.size());
        const std::string_view word = line.substr(at, end - at);
        if (protocol.empty())
            protocol = word;
        else if (const std::size_t equals = word.find('='); equals != std::string_view::npos)
            params.emplace_back(std::string(word.substr(0, equals)),
                                std::string(word.substr(equals + 1)));
        at = end + 1;
    }
    const RenderResult rendered = renderCodeText(protocol, params);
    FUZZ_CHECK(rendered.code.has_value() == rendered.error.empty());
    if (rendered.code) {
        FUZZ_CHECK(!rendered.code->empty());
        for (const Durations* part :
             {&rendered.code->intro, &rendered.code->repeat, &rendered.code->ending})
            FUZZ_CHECK(part->size() % 2 == 0);
        FUZZ_CHECK(!decodeBlock(encodeSignal(*rendered.code, Destination::DataArea).block).empty());
    }
    return 0;
}
