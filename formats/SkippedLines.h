// The notes a text format's reader gives on the lines it skips, within bounds whatever the
// text's size, also where no line is a code.
#pragma once

#include "formats/NamedCode.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace tavrel {

// Skipped lines noted one by one; those after them are counted in one note at the end.
inline constexpr std::size_t kNotedLines = 1000;

// A value of the text as a reason quotes it: as written, one beyond 24 characters by its
// first 20 and "...".
inline std::string asWritten(std::string_view value)
{
    constexpr std::size_t kWhole = 24;
    constexpr std::size_t kShown = 20;
    return value.size() <= kWhole ? std::string(value) : joined({value.substr(0, kShown), "..."});
}

// The same in double quotes.
inline std::string quoted(std::string_view value)
{
    return "\"" + asWritten(value) + "\"";
}

// Notes on the lines of one reading: `skip` keeps the first kNotedLines reasons for lines
// that are no code (a note on a code that was read goes to the result's notes as ever), and
// `finish` gives the result.
class SkippedLines {
public:
    // `what` names the skipped lines in the count: "lines", "rows".
    explicit SkippedLines(ImportResult& result, std::string_view what = "lines")
        : result_(result)
        , what_(what)
    {
    }

    void skip(std::size_t line, std::string reason)
    {
        lastLine_ = line;
        if (noted_ == kNotedLines) {
            ++unnoted_;
            return;
        }
        ++noted_;
        result_.notes.push_back({line, std::move(reason)});
    }

    // The result, with a note counting the lines not noted one by one. Where no line was a
    // code, the notes say why each was not, and the caller says that none was, as for every
    // format; a text without a code or a note (nothing but blanks and comments) is the file
    // error `none`.
    ImportResult finish(std::string_view none)
    {
        if (unnoted_ != 0)
            result_.notes.push_back({lastLine_, joined({"and ", std::to_string(unnoted_), " more ",
                                                        what_, " skipped, not noted one by one"})});
        if (result_.codeCount == 0 && result_.notes.empty())
            return ImportResult::failed(std::string(none));
        return std::move(result_);
    }

private:
    ImportResult& result_;
    std::string_view what_;
    std::size_t noted_ = 0;
    std::size_t unnoted_ = 0;
    std::size_t lastLine_ = 0;
};

} // namespace tavrel
