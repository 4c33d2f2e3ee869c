#include "lirc/LircLines.h"

#include <algorithm>
#include <cctype>

namespace tavrel {

namespace {

constexpr std::size_t kFgetsBytes = 4095; // fgets into LIRC's buffer of 4096

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

bool sameWord(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view nextLircWord(std::string_view text, std::size_t& at)
{
    while (at < text.size() && isBlank(text[at]))
        ++at;
    const std::size_t start = at;
    while (at < text.size() && !isBlank(text[at]))
        ++at;
    return text.substr(start, at - start);
}

bool LircLine::is(std::string_view word) const
{
    return !value.empty() && sameWord(key, word);
}

bool LircLine::isPair(std::string_view first, std::string_view second) const
{
    return is(first) && sameWord(value, second);
}

bool LircLines::next(LircLine& line)
{
    if (text_.empty())
        return false;
    const std::size_t lf = text_.substr(0, kFgetsBytes).find('\n');
    const std::size_t size =
        lf == std::string_view::npos ? std::min(text_.size(), kFgetsBytes) : lf + 1;
    line = {};
    line.raw = text_.substr(0, size);
    line.number = ++number_;
    text_.remove_prefix(size);

    // As a C string, then LIRC's own trimming: one step for a LF, one for a CR, each taking
    // the byte off only when it is that byte.
    std::string_view content = line.raw.substr(0, line.raw.find('\0'));
    std::size_t length = content.size();
    if (length > 0 && content[--length] == '\n')
        content = content.substr(0, length);
    if (length > 0 && content[--length] == '\r')
        content = content.substr(0, length);
    line.comment = !content.empty() && content.front() == '#';
    if (line.comment)
        return true;
    std::size_t at = 0;
    line.key = nextLircWord(content, at);
    line.value = nextLircWord(content, at);
    line.value2 = nextLircWord(content, at);
    line.rest = content.substr(at);
    return true;
}

} // namespace tavrel
