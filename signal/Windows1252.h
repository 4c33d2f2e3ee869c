// Tavrel's 8-bit text (names, cell texts) is Windows-1252: the mapping to Unicode and back,
// and UTF-8 conversions for the text files that the importers read and the exports write.
#pragma once

#include <string>
#include <string_view>

namespace tavrel {

// The Unicode character of one Windows-1252 byte; the five bytes the code page leaves
// undefined map to their C1 controls.
char32_t unicodeOf(unsigned char byte);

// The Windows-1252 byte of a Unicode character, '?' where the code page has none.
char ansiOf(char32_t character);

// UTF-8 text as Windows-1252; text that is not valid UTF-8 is taken as Windows-1252 already.
std::string ansiFromUtf8(std::string_view text);
std::string utf8FromAnsi(std::string_view text);

} // namespace tavrel
