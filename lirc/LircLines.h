// The lines of a remote file exactly as LIRC's parser sees them, so that what Tavrel changes in
// the text before LIRC reads it (includes resolved, remotes and codes bounded) is exactly what
// LIRC would have acted on. LIRC reads with fgets into 4096 bytes: a line is what one call
// returns (up to and with a LF, or 4095 bytes), read as a C string (up to a NUL), a LF and then
// a CR taken off its end; a '#' in its first column makes it a comment, and its words are
// separated by blanks and tabs.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavrel {

// Something of a remote file that was left out or changed, and why; line 0 where no line of
// the file is meant (LIRC's renderer speaks of codes, not lines).
struct LircNote {
    std::size_t line = 0;
    std::string reason;
};

struct LircLine {
    std::string_view raw;   // the bytes of the text this line takes, its LF included
    std::size_t number = 0; // LIRC's line number, from 1
    bool comment = false;
    // The first three words, as LIRC's key, value and second value; empty where there are
    // fewer (never for a comment).
    std::string_view key;
    std::string_view value;
    std::string_view value2;
    // The rest of the line after the third word.
    std::string_view rest;

    // LIRC takes a line as "KEY VALUE" only when it has a value.
    bool is(std::string_view word) const;
    bool isPair(std::string_view first, std::string_view second) const;
};

// Walks a text line by line: `while (lines.next(line))`.
class LircLines {
public:
    explicit LircLines(std::string_view text)
        : text_(text)
    {
    }
    bool next(LircLine& line);

private:
    std::string_view text_;
    std::size_t number_ = 0;
};

// LIRC's words are case-blind: "Begin Remote" is "begin remote".
bool sameWord(std::string_view a, std::string_view b);

// The next word of `text` after `at` (blanks and tabs between), moving `at` past it.
std::string_view nextLircWord(std::string_view text, std::size_t& at);

} // namespace tavrel
