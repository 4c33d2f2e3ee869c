// Reading a text file line by line, as the importers do.
#pragma once

#include <string.h> // memrchr

#include <algorithm>
#include <string_view>

namespace tavrel {

// The next line of `text` without its line end; `text` keeps what follows it. A line ends at
// LF, CR LF or a CR alone, so files from any system read as the lines they show.
inline std::string_view takeLine(std::string_view& text)
{
    // The first LF, then a CR before it (two fast scans: find_first_of would look each byte
    // up in its set), searched for in pieces that double in size: a line costs at most a few
    // times its own length however far away the next LF is, as in a text of CR line ends,
    // which would otherwise be searched to its end for each of its lines.
    std::size_t end = text.size();
    for (std::size_t from = 0, piece = 64; from < text.size(); from += piece, piece *= 2) {
        const std::string_view part = text.substr(from, piece);
        std::size_t at = part.find('\n');
        if (const std::size_t cr = part.substr(0, at).find('\r'); cr != std::string_view::npos)
            at = cr;
        if (at != std::string_view::npos) {
            end = from + at;
            break;
        }
    }
    const std::string_view line = text.substr(0, end);
    if (end == text.size())
        text = {};
    else
        text.remove_prefix(end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1));
    return line;
}

// The lines of a text in order, as takeLine splits them. The text is searched for a CR once:
// where it holds none, as most do, a line takes one search for its LF instead of two.
class LineReader {
public:
    explicit LineReader(std::string_view text)
        : rest_(text)
        , mayHoldCr_(text.find('\r') != std::string_view::npos)
    {
    }
    bool done() const { return rest_.empty(); }
    std::string_view next()
    {
        if (mayHoldCr_)
            return takeLine(rest_);
        const std::size_t end = rest_.find('\n');
        const std::string_view line = rest_.substr(0, end);
        rest_ = end == std::string_view::npos ? std::string_view() : rest_.substr(end + 1);
        return line;
    }

private:
    std::string_view rest_;
    bool mayHoldCr_;
};

// The first lines of `text` within its first `most` bytes: up to and with the last line end
// there, or all of those bytes where no line ends within them; the whole text when it is no
// longer. What a format is told by, so a file's kind is known without reading all of it.
inline std::string_view firstLines(std::string_view text, std::size_t most)
{
    if (text.size() <= most)
        return text;
    const std::string_view head = text.substr(0, most);
    const std::size_t end = head.find_last_of("\r\n");
    return end == std::string_view::npos ? head : head.substr(0, end + 1);
}

// Where the last `c` in `text` is, npos when there is none. The C library searches a word at a
// time, where rfind goes byte by byte: a line of a code is long and its name short.
inline std::size_t lastOf(std::string_view text, char c)
{
    const void* at = text.empty() ? nullptr : ::memrchr(text.data(), c, text.size());
    return at == nullptr ? std::string_view::npos
                         : static_cast<std::size_t>(static_cast<const char*>(at) - text.data());
}

// `text` without a UTF-8 byte order mark at its start, which editors on some systems write.
inline std::string_view withoutBom(std::string_view text)
{
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    if (text.starts_with(kBom))
        text.remove_prefix(kBom.size());
    return text;
}

// `text` without white space at either end.
inline std::string_view trimmed(std::string_view text)
{
    constexpr std::string_view kWhiteSpace = " \t\r\n\v\f";
    const auto first = text.find_first_not_of(kWhiteSpace);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kWhiteSpace) - first + 1);
}

// The same, at once for a line that begins and ends with a character other than a blank or a
// control character, as most lines of a file do.
inline std::string_view quicklyTrimmed(std::string_view text)
{
    if (!text.empty() && static_cast<unsigned char>(text.front()) > ' ' &&
        static_cast<unsigned char>(text.back()) > ' ')
        return text;
    return trimmed(text);
}

} // namespace tavrel
