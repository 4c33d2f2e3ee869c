// LIRC's `include` lines resolved by Tavrel, before LIRC's parser sees the text, so that an
// import never waits on a FIFO, never reads a device without end and never grows without
// bound. Paths and patterns are found as lircd finds them; what is read is bounded.
#pragma once

#include "lirc/LircLines.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel {

struct IncludeLimits {
    std::size_t depth = 10;             // files included from included files, so deep
    std::size_t totalBytes = 16u << 20; // the included files together
    std::size_t includeLines = 1000;    // include lines acted on in all
    std::size_t folderEntries = 100000; // entries a pattern may look through in all
};

struct ResolvedText {
    std::string text;            // the text with every include line replaced
    std::vector<LircNote> notes; // what was not included, and why
};

// Each `include "PATH"` (or `include <PATH>`) line of `text` is replaced by the text of the
// files it names: PATH taken relative to the folder of the including file (`fileName` for
// `text`), expanded as a glob(3) pattern, its matches in order, each included file's own
// includes resolved in turn. Only regular files are read, opened without waiting; each file
// is read once (a loop or a second include of it is a note); a file that is missing, not
// regular or unreadable, an include nested too deep, and files past the limits are notes. No
// include line is left for LIRC to follow.
ResolvedText resolveLircIncludes(std::string_view text, const std::string& fileName,
                                 const IncludeLimits& limits = {});

// A text as LIRC's parser should read it: no byte order mark, and each CR that ends a line
// alone made a LF (LIRC splits lines at LF only).
std::string lircLineEnds(std::string_view text);

} // namespace tavrel
