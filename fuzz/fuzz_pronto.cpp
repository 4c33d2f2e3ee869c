// Any text into the Pronto converter: it fails exactly when the text holds no words, the first
// word is not 0 or the carrier word is 0, and says which; it ignores everything after the
// 1000th token, treats every white-space character like a blank, writes a well-formed block,
// and says so when the code was cut.
#include "FuzzCheck.h"
#include "signal/ProntoConverter.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tavrel;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto code = convertProntoCode(text);
    const auto block = convertPronto(text);
    const WordArray words = parseWords(text);
    const auto tokens = splitTokens(text);
    FUZZ_CHECK(block.has_value() == (words[0] == 0 && words[1] != 0));
    FUZZ_CHECK(static_cast<bool>(code) == block.has_value());
    if (!code)
        FUZZ_CHECK(code.why() == (tokens.empty()  ? NotLearned::NoWords
                                  : words[0] != 0 ? NotLearned::FirstWordNotZero
                                                  : NotLearned::CarrierWordZero));

    // Only the first 1000 tokens count: cutting the text right after them, or putting junk
    // there, changes nothing.
    if (tokens.size() == kMaxWords) {
        const std::size_t end =
            static_cast<std::size_t>(tokens.back().data() - text.data()) + tokens.back().size();
        std::string shorter(text.substr(0, end));
        FUZZ_CHECK(convertPronto(shorter) == block);
        FUZZ_CHECK(convertPronto(shorter + " 1234 zz\n" + std::string(text.substr(end))) == block);
    }
    // White space of every kind and the blank are interchangeable.
    std::string blanks(text);
    for (char& c : blanks)
        if (c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r')
            c = ' ';
    FUZZ_CHECK(convertPronto(blanks) == block);
    if (!block)
        return 0;
    FUZZ_CHECK(code->block == *block);
    FUZZ_CHECK(code->pairsKept <= code->pairs);
    FUZZ_CHECK(!code->cut() || (*block)[kBlockSize - 1] != 0); // a cut code fills the block

    bool tail = false;
    for (std::size_t i = 1; i < block->size(); ++i) {
        const std::uint8_t b = (*block)[i];
        tail = tail || b == 0;
        FUZZ_CHECK(!tail || b == 0); // no zero between elements
        FUZZ_CHECK(b != 0xFF && b != 0x7F);
    }
    return 0;
}
