// IRDB's CSV files of codes by protocol and numbers (functionname,protocol,device,subdevice,
// function), read through the protocol renderer: each row becomes the code its protocol sends.
#pragma once

#include "formats/NamedCode.h"

#include <string>
#include <string_view>

namespace tavrel {

// The codes of an IRDB file. Its first line is the header; each later row is a code named
// after its functionname, blanks around it passed over (after the code itself, "NEC1 D=26
// F=128", when that is empty),
// rendered from its protocol (matched regardless of case), device as D and subdevice as S
// (each -1 for none: the protocol's default, or none for a protocol without it) and function
// as F, in decimal or 0x hex, encoded for a library record. Fields
// may be in double quotes ("" inside for one), so a name may hold a comma. A row that is no
// code (a protocol Tavrel does not render, a number out of range, another count of fields) is
// skipped with its line number and reason. Every row is read, however many (an import into a
// library places what fits its rows), and at most 1000 rows are noted one by one. A text
// without the header, or without any code, is a file error.
ImportResult readIrdb(std::string_view text, const std::string& fileName,
                      const CodeSink* sink = nullptr);

// True when the text's first line is IRDB's header, regardless of case and of blanks around
// its fields, its first field "functionname" or "function", a tab taken for a comma.
bool looksLikeIrdb(std::string_view text);

} // namespace tavrel
