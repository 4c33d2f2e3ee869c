// Reading a file of codes whatever its format: the content says which format reads it
// (formats/Registry.h).
#pragma once

#include "formats/NamedCode.h"

#include <string>
#include <string_view>

namespace tavrel {

ImportResult readCodes(std::string_view text, const std::string& fileName);

// The file at `path`, read whole. A file of more than 64 MiB, not a regular file, or one that
// cannot be read gives the reason as its file error.
ImportResult readCodesFile(const std::string& path);

} // namespace tavrel
