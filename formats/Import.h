// Reading a file of codes whatever its format: the content says whether it is a LIRC remote
// or a list of named Pronto codes.
#pragma once

#include "formats/NamedCode.h"

#include <string>
#include <string_view>

namespace tavrel {

ImportResult readCodes(std::string_view text, const std::string& fileName);

// The file at `path`, read whole (a file of more than 64 MiB, not a regular file, or one that
// cannot be read gives one note saying why, and no codes).
ImportResult readCodesFile(const std::string& path);

enum class ExportFormat { Pronto, Lirc };
std::string exportCodes(const CodeLibrary& library, const NameList& names, ExportFormat format);

} // namespace tavrel
