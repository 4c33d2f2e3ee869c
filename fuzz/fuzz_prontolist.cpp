// Any text as a named Pronto list: notes point at lines of the text and names stay within 31
// characters. The text as one code: where Convert takes it and its carrier is 25 kHz or
// more and one a carrier word reaches, the exported code converts back to the very same block;
// any code with durations is exported as one with durations.
#include "FuzzCheck.h"
#include "formats/ProntoList.h"
#include "formats/SkippedLines.h"
#include "signal/Durations.h"
#include "signal/ProntoConverter.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tavrel;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ImportResult result = readProntoList(text);

    std::size_t lines = 1; // ended by LF, CR LF or CR
    for (std::size_t i = 0; i < text.size(); ++i)
        lines +=
            text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'));
    FUZZ_CHECK(result.codes.size() <= lines);
    FUZZ_CHECK(result.notes.size() <= kNotedLines + 1 + 3 * result.codes.size());
    for (const ImportNote& note : result.notes)
        FUZZ_CHECK(note.line >= 1 && note.line <= lines);
    for (const NamedSignal& code : result.codes)
        FUZZ_CHECK(code.name.size() <= kNameMaxChars);

    const auto block = convertPronto(text);
    const WordArray words = parseWords(text);
    if (block && 4145146u / words[1] >= 25000 && prontoCarrier((*block)[0]).byte == (*block)[0])
        FUZZ_CHECK(convertPronto(prontoText(*block)) == block);
    if (block && (*block)[1] != 0) { // never a code without durations
        const auto back = convertPronto(prontoText(*block));
        FUZZ_CHECK(back && (*back)[1] != 0);
    }
    return 0;
}
