// Lists of named Pronto learned codes, one a line: "NAME: 0000 006D ...", "NAME<TAB>0000 ...",
// or a code alone. Each code converts exactly as "Convert" does.
#pragma once

#include "formats/NamedCode.h"

#include <string>
#include <string_view>

namespace tavrel {

// Blank lines and lines starting with '#' are passed over; a line that holds no learned code
// is skipped with its reason; a code too long for one block is imported cut, with a note.
// Names are taken as UTF-8 (or as Windows-1252 where they are not valid UTF-8).
ImportResult readProntoList(std::string_view text);

// Each record that holds a code as "NAME: 0000 ...", in UTF-8, one a line. Converting the
// text gives the record's block back byte for byte for every carrier of 25 kHz or more.
std::string writeProntoList(const CodeLibrary& library, const NameList& names);

// One block as a learned Pronto code.
std::string prontoText(const SignalBlock& block);

} // namespace tavrel
