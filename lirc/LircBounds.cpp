#include "lirc/LircBounds.h"

#include "lirc/LircLines.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>

namespace tavrel {

namespace {

// A number as LIRC reads an int: strtol in base 0, all of the word, within int. Nothing where
// LIRC would refuse the word itself (and then fail on the file).
std::optional<long> lircInt(std::string_view word)
{
    const std::string text(word);
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 0);
    if (text.empty() || *end != '\0' || value < INT_MIN || value > INT_MAX)
        return std::nullopt;
    return value;
}

enum class Section { None, Remote, Codes, RawCodes };

struct Remote {
    std::string text;
    std::string name;
    long bits[3] = {0, 0, 0}; // pre_data_bits, bits, post_data_bits
    std::string refused;      // why it is left out
    bool overBound = false;
    bool hasCodes = false; // a codes or raw_codes section
};

// The words of a code line that are codes: the name's value and those after it, up to a
// word that starts a comment.
std::size_t codeValues(const LircLine& line)
{
    std::size_t values = 1;
    std::string_view word = line.value2;
    std::size_t at = 0;
    while (!word.empty() && word.front() != '#') {
        ++values;
        word = nextLircWord(line.rest, at);
    }
    return values;
}

} // namespace

BoundedText boundLircText(std::string_view text, const LircBounds& bounds)
{
    BoundedText out;
    std::size_t remotes = 0;
    std::size_t codes = 0;
    std::size_t remotesLeft = 0;
    std::size_t codesLeft = 0;
    bool droppingRawCode = false;
    Section section = Section::None;
    std::optional<Remote> remote;

    auto finish = [&] {
        if (remote->overBound) {
            ++remotesLeft;
        } else if (!remote->hasCodes) {
            // LIRC fails on a remote without codes, and reads past a null pointer on a raw one.
            out.notes.push_back({0, "remote " + remote->name + ": holds no codes; left out"});
        } else if (!remote->refused.empty()) {
            out.notes.push_back({0, "remote " + remote->name + ": " + remote->refused});
        } else {
            out.text += remote->text;
        }
        remote.reset();
    };

    LircLines lines(text);
    LircLine line;
    while (lines.next(line)) {
        if (!remote) {
            if (line.isPair("begin", "remote")) {
                out.anyRemote = true;
                remote.emplace();
                remote->overBound = ++remotes > bounds.remotes;
                remote->text = line.raw;
                section = Section::Remote;
            } else {
                out.text += line.raw;
            }
            continue;
        }
        bool keep = true;
        if (line.comment) {
        } else if (line.isPair("end", "remote")) {
            remote->text += line.raw;
            finish();
            section = Section::None;
            continue;
        } else if (line.isPair("begin", "codes")) {
            remote->hasCodes = remote->hasCodes || section == Section::Remote;
            section = Section::Codes;
        } else if (line.isPair("begin", "raw_codes")) {
            remote->hasCodes = remote->hasCodes || section == Section::Remote;
            section = Section::RawCodes;
            droppingRawCode = false;
        } else if (line.isPair("end", "codes") || line.isPair("end", "raw_codes")) {
            section = Section::Remote;
        } else if (section == Section::Remote) {
            if (line.is("name"))
                remote->name = line.value;
            // LIRC never frees the driver it reads, and a driver plays no part in a code.
            keep = !line.is("driver");
            const char* const keys[] = {"pre_data_bits", "bits", "post_data_bits"};
            for (int k = 0; k < 3; ++k) {
                if (!line.is(keys[k]))
                    continue;
                if (const auto bits = lircInt(line.value)) {
                    remote->bits[k] = *bits;
                    if (*bits < 0 || *bits > kMaxLircBits)
                        remote->refused = std::string(keys[k]) + " " + std::string(line.value) +
                                          " is beyond what a code can be (0 to " +
                                          std::to_string(kMaxLircBits) + "); left out";
                }
            }
        } else if (section == Section::Codes && !line.value.empty() && !remote->overBound) {
            const std::size_t values = codeValues(line);
            keep = codes + values <= bounds.codes;
            if (keep)
                codes += values;
            else
                ++codesLeft;
        } else if (section == Section::RawCodes && !remote->overBound) {
            if (line.is("name")) {
                droppingRawCode = codes + 1 > bounds.codes;
                if (droppingRawCode)
                    ++codesLeft;
                else
                    ++codes;
            }
            keep = !droppingRawCode;
        }
        if (keep)
            remote->text += line.raw;
        if (remote->refused.empty() &&
            remote->bits[0] + remote->bits[1] + remote->bits[2] > kMaxLircBits)
            remote->refused = "pre_data_bits + bits + post_data_bits come to " +
                              std::to_string(remote->bits[0] + remote->bits[1] + remote->bits[2]) +
                              ", more than the " + std::to_string(kMaxLircBits) +
                              " bits of a code; left out";
    }
    if (remote) // cut off inside a remote: LIRC says what is wrong
        out.text += remote->text;
    if (remotesLeft > 0)
        out.notes.push_back({0, "only the first " + std::to_string(bounds.remotes) +
                                    " remotes are read; " + std::to_string(remotesLeft) +
                                    " more are left out"});
    if (codesLeft > 0)
        out.notes.push_back({0, "only the first " + std::to_string(bounds.codes) +
                                    " codes are read; " + std::to_string(codesLeft) +
                                    " more are left out"});
    return out;
}

} // namespace tavrel
