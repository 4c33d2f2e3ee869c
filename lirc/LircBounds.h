// Bounds on a remote file, applied to its text before LIRC's parser reads it, so that any
// import ends within a second: LIRC's parser takes time that grows with the square of the
// remotes in a file and of the codes in a remote, and with the bits of a code.
#pragma once

#include "lirc/LircLines.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel {

struct LircBounds {
    std::size_t remotes = 1024;
    std::size_t codes = 4096; // code values LIRC works out, in all remotes together
};

// The most bits a code can have: pre_data_bits + bits + post_data_bits make one 64-bit value.
inline constexpr long kMaxLircBits = 64;

struct BoundedText {
    std::string text;
    std::vector<LircNote> notes;
    bool anyRemote = false; // whether the text holds a "begin remote" line at all
};

// The text with remotes past the first `bounds.remotes` and codes past the first
// `bounds.codes` left out, and each remote whose bit counts are beyond what a code can be
// (below 0, or more than 64 in all) or that holds no codes section left out, each with a note.
// A remote's `driver` line, which LIRC reads but never frees, is left out too.
BoundedText boundLircText(std::string_view text, const LircBounds& bounds = {});

} // namespace tavrel
