// Turns a Pronto learned code (hex words as text, first word 0000) into a SignalBlock or says
// why a text is none; and the tokenizer and number reader that the data area's text readers
// share with it.
#pragma once

#include "signal/Durations.h"
#include "signal/IrSignal.h"
#include "signal/SignalBlock.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavrel {

// The first 1000 tokens of the text; blanks, every other white-space character and the double
// quote separate them. Reading stops at the 1000th token, so the rest of a text costs nothing.
std::vector<std::string_view> splitTokens(std::string_view text);

// Base-16 reading as strtoul does it on a 32-bit unsigned long: leading white space, one sign,
// an optional 0x; no digits gives 0, overflow gives 0xFFFFFFFF whatever the sign.
std::uint32_t parseHexWord(std::string_view token);

// Up to 1000 words, each the low 16 bits of a token's value; words the text lacks are 0.
using WordArray = std::array<std::uint16_t, kMaxWords>;
WordArray parseWords(std::string_view text);

inline constexpr std::uint32_t kProntoClockHz = 4145146; // the carrier word divides this clock

// The message the caller shows when conversion fails, blanks included.
inline constexpr std::string_view kInvalidProntoMessage = " Invalid Pronto Format! ";

// Why a text is not a learned Pronto code.
enum class NotLearned : std::uint8_t {
    NoWords,          // nothing but blanks and quotes
    FirstWordNotZero, // another kind of Pronto code, or no code at all
    CarrierWordZero,  // no carrier to work out the durations with
};

// The reason as a note gives it after "not a learned Pronto code": "it holds no words",
// "its first word is not 0000", "its carrier word is 0".
std::string_view notLearnedText(NotLearned why);

// What converting a text gives: the block and how much of the code it holds, or why the text
// is no learned code. Read like std::optional: test it, then `->block`, `->cut()`. Either
// converts implicitly, so the converter returns whichever it has.
class ProntoConversion {
public:
    ProntoConversion(const EncodedBlock& code)
        : code_(code)
    {
    }
    ProntoConversion(EncodedBlock&& code)
        : code_(std::move(code))
    {
    }
    ProntoConversion(NotLearned why)
        : why_(why)
    {
    }
    bool has_value() const { return code_.has_value(); }
    explicit operator bool() const { return code_.has_value(); }
    const EncodedBlock& operator*() const { return *code_; }
    const EncodedBlock* operator->() const { return &*code_; }
    // Why there is no block; meaningless when there is one.
    NotLearned why() const { return why_; }

private:
    std::optional<EncodedBlock> code_;
    NotLearned why_ = NotLearned::NoWords;
};

// The text as a learned code: its first word 0 and its carrier word not 0. For the data area
// the bytes are the converter's own, byte for byte: a code that needs more element bytes than
// the block holds fills it to byte 255, and the carrier byte is 4608000 / freq - 1, low 8 bits
// kept. For a library record the code is cut at its 223rd element byte and the carrier held at
// the nearest a block stands for. The result's notes say what was cut or changed, and when the
// pairs the header declares are not the words that follow it ("declares 34 + 2 pairs, holds 22:
// cut short?").
ProntoConversion convertProntoCode(std::string_view text,
                                   Destination destination = Destination::DataArea);
// The same from words already read: `words` as parseWords gives them, `wordCount` how many
// tokens the text held (at most kMaxWords), for a reader that has read them itself.
ProntoConversion convertProntoWords(const WordArray& words, std::size_t wordCount,
                                    Destination destination = Destination::DataArea);
// A learned code as a signal, or why it is none: the carrier 4145146 / w1 Hz and each word
// as that many periods of the Pronto clock's w1 ticks (w1 x 0.241246 us), both rounded to
// the nearest whole number; the once pairs are the intro, the repeat pairs the repeat.
// `notes` says where the header's pair counts are not the words that follow. (The data
// area's and a library's bytes of a Pronto code are the converter's, convertProntoWords.)
struct ProntoSignal {
    IrSignal signal;
    std::vector<std::string> notes;
};
std::optional<ProntoSignal> prontoSignal(const WordArray& words, std::size_t wordCount,
                                         NotLearned& why);
std::optional<ProntoSignal> prontoSignal(std::string_view text, NotLearned& why);

// The block alone, std::nullopt for any text that is not a learned code.
std::optional<SignalBlock> convertPronto(std::string_view text);

} // namespace tavrel
