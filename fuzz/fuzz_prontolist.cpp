// Any text as a named Pronto list: notes point at lines of the text and names stay within 31
// characters. The text as one code: where Convert takes it and its carrier is 25 kHz or
// more, the exported code converts back to the very same block.
#include "FuzzCheck.h"
#include "formats/ProntoList.h"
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

    std::size_t lines = 1;
    for (char c : text)
        lines += c == '\n';
    FUZZ_CHECK(result.codes.size() <= lines);
    for (const ImportNote& note : result.notes)
        FUZZ_CHECK(note.line >= 1 && note.line <= lines);
    for (const NamedBlock& code : result.codes)
        FUZZ_CHECK(code.name.size() <= kNameMaxChars);

    const auto block = convertPronto(text);
    const WordArray words = parseWords(text);
    if (block && 4145146u / words[1] >= 25000)
        FUZZ_CHECK(convertPronto(prontoText(*block)) == block);
    return 0;
}
