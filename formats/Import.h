// Reading a file of codes whatever its format: the content says which format reads it
// (formats/Registry.h).
#pragma once

#include "formats/NamedCode.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace tavrel {

struct Format;

// The most of a file of codes that is read: far beyond any list of 1024 codes.
inline constexpr std::size_t kMaxImportBytes = 64 << 20;

// The codes of `text` as `format` reads it, or, without one, as the format its content is
// reads it; handed to `sink` as they are read where one is given.
ImportResult readCodes(std::string_view text, const std::string& fileName,
                       const Format* format = nullptr, const CodeSink* sink = nullptr);

// The file at `path`, read whole. A file of more than 64 MiB, not a regular file, or one that
// cannot be read gives the reason as its file error.
ImportResult readCodesFile(const std::string& path);
// The same for an import into a library: a library's worth of its codes kept in `codes`, the
// most an import can place, the others only counted (`codeCount`), so that a file of
// millions of tiny codes takes no more memory than its text.
ImportResult readCodesForLibrary(const std::string& path);
// The same, read as `format` reads it (nullptr: as its content says).
ImportResult readCodesFileAs(const std::string& path, const Format* format,
                             const CodeSink* sink = nullptr);

} // namespace tavrel
