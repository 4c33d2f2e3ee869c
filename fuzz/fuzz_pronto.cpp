// Any text into the Pronto converter: it fails exactly when the first word is not 0 or the
// carrier word is 0, reads only 999 characters, and writes a well-formed block.
#include "FuzzCheck.h"
#include "signal/ProntoConverter.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tavrel;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto block = convertPronto(text);
    const WordArray words = parseWords(text);
    FUZZ_CHECK(block.has_value() == (words[0] == 0 && words[1] != 0));
    FUZZ_CHECK(convertPronto(text.substr(0, kMaxTextChars)) == block);
    if (!block)
        return 0;

    bool tail = false;
    for (std::size_t i = 1; i < block->size(); ++i) {
        const std::uint8_t b = (*block)[i];
        tail = tail || b == 0;
        FUZZ_CHECK(!tail || b == 0); // no zero between elements
        FUZZ_CHECK(b != 0xFF && b != 0x7F);
    }
    return 0;
}
