// Text as tavrel-cli puts it on a terminal: names, paths and notes come from files and users,
// and a control character in them must never move the cursor, ring, clear the screen or end
// a line.
#pragma once

#include <string>
#include <string_view>

namespace tavrel::cli {

// `text` (UTF-8) with every control character (C0, DEL, C1) and every byte that is not part of
// a UTF-8 character written as \xHH: "\x1b", "\x07", "\x00"; a C1 character by its code
// point, "\x9d". Everything else, backslashes included, is kept as it is.
std::string shown(std::string_view text);

// The same for each line of `text`: its line ends are kept, and only they.
std::string shownLines(std::string_view text);

// `text` as a JSON string, quotes and all: UTF-8 characters as they are, each byte that is not
// part of one as U+FFFD, quotes, backslashes and control characters escaped, so the string is
// valid JSON whatever bytes a name or a path holds.
std::string jsonString(std::string_view text);

} // namespace tavrel::cli
