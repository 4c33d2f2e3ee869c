// Turns a Pronto learned code (hex words as text, first word 0000) into a SignalBlock,
// and the tokenizer and number reader that the data area's text readers share with it.
#pragma once

#include "signal/Durations.h"
#include "signal/SignalBlock.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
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

// std::nullopt when the first word is not 0 or the carrier word is 0. A code that needs more
// element bytes than the block holds fills it to byte 255, and the result says it was cut.
std::optional<EncodedBlock> convertProntoCode(std::string_view text);
// The block alone.
std::optional<SignalBlock> convertPronto(std::string_view text);

} // namespace tavrel
