#include "formats/Lirc.h"

#include "lirc/LircCompact.h"
#include "lirc/LircIncludes.h"
#include "lirc/LircLines.h"
#include "lirc/LircRemote.h"
#include "signal/Durations.h"
#include "signal/Windows1252.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <unordered_map>
#include <utility>

namespace tavrel {

namespace {

constexpr std::uint32_t kDefaultCarrierHz = 38000;

// A remote file has a line that starts with "begin" or "include" (letters of any case, after
// blanks). A text with none, and with no line end but LF, is no remote: such a text (a long
// Pronto list) is passed over without the copy LIRC's line ends take.
bool mayBeLircRemote(std::string_view text)
{
    if (text.find('\r') != std::string_view::npos || text.starts_with("\xEF\xBB\xBF"))
        return true; // the full check decides
    const auto startsWith = [](std::string_view line, std::string_view word) {
        if (line.size() < word.size())
            return false;
        for (std::size_t i = 0; i < word.size(); ++i)
            if ((line[i] | 0x20) != word[i])
                return false;
        return true;
    };
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        while (at < end && (text[at] == ' ' || text[at] == '\t'))
            ++at;
        const std::string_view line = text.substr(at, end - at);
        if (startsWith(line, "begin") || startsWith(line, "include"))
            return true;
        at = end + 1;
    }
    return false;
}

} // namespace

bool looksLikeLircRemote(std::string_view text)
{
    if (!mayBeLircRemote(text))
        return false;
    // A remote, or only include lines (a lircd.conf that gathers the remotes of a folder).
    bool includes = false;
    bool other = false;
    const std::string lines = lircLineEnds(text);
    LircLines walk(lines);
    LircLine line;
    while (walk.next(line)) {
        if (line.comment || line.key.empty())
            continue;
        if (line.isPair("begin", "remote"))
            return true;
        const bool include =
            line.is("include") && (line.value.front() == '"' || line.value.front() == '<');
        includes = includes || include;
        other = other || !include;
    }
    return includes && !other;
}

namespace {

// The most pairs of a press read: far beyond any real code.
constexpr std::size_t kLongestPressPairs = 4096;

// LIRC's presses as signals, each with the carrier of its remote.
class SignalPresses final : public LircPresses {
public:
    SignalPresses(ImportResult& result, const CodeSink* sink)
        : result_(result)
        , sink_(sink)
    {
    }
    void remote(std::string_view, std::uint32_t frequencyHz) override
    {
        carrierHz_ = frequencyHz != 0 ? std::optional(frequencyHz) : std::nullopt;
    }
    void press(std::string_view name, std::span<const std::uint32_t> durations, std::size_t offered,
               std::size_t repeatFrom) override
    {
        std::string recordName = recordNameOf(ansiFromUtf8(name));
        const std::size_t pairs = durations.size() / 2;
        if (offered > pairs)
            result_.notes.push_back(
                {0, joined({recordName, ": a press of ", std::to_string(offered),
                            " pairs; the first ", std::to_string(pairs), " read"})});
        IrSignal signal;
        signal.carrierHz = carrierHz_;
        // The code and all but the last of its min_repeat repeats are sent once; that last
        // repeat is what lircd sends again while the key is held. (A frame without a gap
        // joins the next, and the press is one sequence.)
        const std::size_t split = 2 * std::min(repeatFrom, pairs);
        if (split > 0 && split < durations.size() && durations[split - 1] != 0) {
            signal.intro = joinedDurations(durations.first(split));
            signal.repeat = joinedDurations(durations.subspan(split));
        } else {
            signal.intro = joinedDurations(durations);
        }
        result_.add({std::move(recordName), std::move(signal), 0}, sink_);
    }
    void leftOut(std::string_view name, std::string reason) override
    {
        result_.notes.push_back({0, joined({recordNameOf(ansiFromUtf8(name)), ": ", reason})});
    }
    void note(LircNote note) override
    {
        result_.notes.push_back({note.line, std::move(note.reason)});
    }

private:
    ImportResult& result_;
    const CodeSink* sink_;
    std::optional<std::uint32_t> carrierHz_;
};

} // namespace

ImportResult readLircRemote(std::string_view text, const std::string& fileName,
                            const CodeSink* sink)
{
    ImportResult result;
    SignalPresses presses(result, sink);
    // A conversion cuts no code: a press is rendered far beyond what a record holds (an
    // import cuts it there), only bounded against codes that would never end.
    LircRender render;
    render.pressPairs = kLongestPressPairs;
    if (std::optional<std::string> failed = renderLircRemotes(text, fileName, presses, render))
        return ImportResult::failed(std::move(*failed));
    if (result.codeCount == 0) {
        std::string reason(kNoCodesFound);
        if (!result.notes.empty())
            reason += ": " + result.notes.front().reason;
        return ImportResult::failed(reason);
    }
    return result;
}

namespace {

// A raw-codes remote, appended to `text`: six durations a line, as irrecord writes them.
// A code's lines of a raw remote: what a transmitter sends of it, but its gap, six durations
// a line, as irrecord writes them.
struct RawText {
    std::uint32_t gap = 0;
    std::string lines;
};

RawText rawTextOf(const IrSignal& signal)
{
    RawText out;
    Durations sent = joinedDurations(signal.press(1)); // what a transmitter sends
    out.gap = sent.back();
    sent.pop_back();
    // A line at a time: eight blanks, six numbers of at most ten digits, and blanks.
    out.lines.reserve(7 * sent.size() + 8 * (sent.size() / 6 + 1));
    char line[8 + 6 * 11 + 1];
    const std::span<const std::uint32_t> durations = sent;
    for (std::size_t first = 0; first < durations.size(); first += 6) {
        char* at = std::fill_n(line, 8, ' ');
        for (const std::uint32_t micros :
             durations.subspan(first).first(std::min<std::size_t>(6, durations.size() - first))) {
            if (at != line + 8)
                *at++ = ' ';
            at = std::to_chars(at, line + sizeof line, micros).ptr;
        }
        *at++ = '\n';
        out.lines.append(line, at);
    }
    return out;
}

// Each distinct signal's raw text made once, as many codes are one signal (a device's keys
// listed under many names); at most this many kept.
constexpr std::size_t kRawTextsKept = 1024;
class RawTexts {
public:
    const RawText& of(const IrSignal& signal)
    {
        std::vector<std::pair<const IrSignal*, RawText>>& alike = kept_[signalHash(signal)];
        for (const auto& [seen, made] : alike)
            if (*seen == signal)
                return made;
        if (count_ == kRawTextsKept) {
            last_ = rawTextOf(signal);
            return last_;
        }
        ++count_;
        return alike.emplace_back(&signal, rawTextOf(signal)).second;
    }

private:
    std::unordered_map<std::uint64_t, std::vector<std::pair<const IrSignal*, RawText>>> kept_;
    std::size_t count_ = 0;
    RawText last_;
};

// A raw-codes remote, appended to `text`: six durations a line, as irrecord writes them.
void addRawRemote(std::string& text, std::span<const CompactCode> codes, const std::string& name,
                  std::uint32_t hz, const ExportOptions& options)
{
    RawTexts texts;
    // The remote's gap is its codes' longest, in a field wide enough for the longest a block
    // holds; it comes before them, so each code may be written out as soon as it is made.
    std::uint32_t gap = 0;
    for (const CompactCode& code : codes)
        gap = std::max(gap, texts.of(code.signal).gap);
    char gapField[16];
    std::snprintf(gapField, sizeof gapField, "%10u", gap != 0 ? gap : kDefaultGapMicros);
    text += "\nbegin remote\n  name  " + name + "\n";
    text += "  flags RAW_CODES\n  eps            30\n  aeps          100\n";
    text += "  frequency    " + std::to_string(hz) + "\n";
    text.append("  gap   ").append(gapField).append("\n  begin raw_codes\n");
    for (const CompactCode& code : codes) {
        flushWhenLarge(text, options);
        text.append("    name ").append(code.name).append("\n");
        text += texts.of(code.signal).lines;
    }
    text += "  end raw_codes\nend remote\n";
}

// A run of marks or spaces added to `runs`: a run of no length left out, one like the last
// joined to it, a space before the first mark left out.
void addRun(Durations& runs, bool mark, std::uint32_t micros)
{
    if (micros == 0 || (runs.empty() && !mark))
        return;
    if (!runs.empty() && (runs.size() % 2 == 1) == mark)
        runs.back() += micros;
    else
        runs.push_back(micros);
}

// What a code sends in a press as runs, a mark first, its gap last where it has one.
Durations runsOf(const IrSignal& signal)
{
    Durations runs;
    const Durations sent = sentDurations(signal);
    runs.reserve(sent.size());
    for (std::size_t i = 0; i < sent.size(); ++i)
        addRun(runs, i % 2 == 0, sent[i]);
    return runs;
}

// LIRC's presses held against what each code sends: the same runs, each within 40 us. Any
// note, a code left out, or a press cut short is a difference.
class ComparedPresses final : public LircPresses {
public:
    explicit ComparedPresses(std::span<const Durations> want)
        : want_(want)
    {
    }
    void remote(std::string_view, std::uint32_t) override {}
    void press(std::string_view, std::span<const std::uint32_t> pairs, std::size_t offered,
               std::size_t) override
    {
        if (!same_ || next_ == want_.size() || offered > pairs.size() / 2) {
            same_ = false;
            return;
        }
        const Durations& want = want_[next_++];
        same_ = sameRuns(pairs, want);
    }
    void leftOut(std::string_view, std::string) override { same_ = false; }
    void note(LircNote) override { same_ = false; }
    bool same() const { return same_ && next_ == want_.size(); }

private:
    static bool near(std::uint32_t a, std::uint32_t b)
    {
        return std::max(a, b) - std::min(a, b) <= kUnitMicros;
    }
    // LIRC's pairs against the runs: pulse by pulse where no duration is 0 (as LIRC renders
    // them, but for a last space where a code has no gap), else joined first.
    // `pairs` holds a mark and a space each.
    bool sameRuns(std::span<const std::uint32_t> pairs, const Durations& want)
    {
        std::size_t at = 0;
        for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
            const bool last = i + 2 >= pairs.size();
            if (pairs[i] == 0 || (pairs[i + 1] == 0 && !last))
                return sameJoined(pairs, want);
            if (at == want.size() || !near(pairs[i], want[at++]))
                return false;
            if (pairs[i + 1] != 0 && (at == want.size() || !near(pairs[i + 1], want[at++])))
                return false;
        }
        return at == want.size();
    }
    bool sameJoined(std::span<const std::uint32_t> pairs, const Durations& want)
    {
        got_.clear();
        for (std::size_t i = 0; i < pairs.size(); ++i)
            addRun(got_, i % 2 == 0, pairs[i]);
        return got_.size() == want.size() &&
               std::equal(got_.begin(), got_.end(), want.begin(), near);
    }

    std::span<const Durations> want_;
    std::size_t next_ = 0;
    bool same_ = true;
    Durations got_;
};

// True when LIRC reads `remote` back to what the codes send (`want`, their runs), each
// duration within 40 us.
bool readsBackAs(const std::string& remote, std::span<const Durations> want)
{
    ComparedPresses presses(want);
    LircRender render;
    render.pressPairs = kLongestPressPairs;
    return !renderLircRemotes(remote, {}, presses, render) && presses.same();
}

// LIRC's parser compares each code's name with every other's, so a remote of many codes with
// names of their own is read back this many codes at a time: its header with part of its
// codes, which LIRC renders as it renders them in the whole remote.
constexpr std::size_t kCodesReadBackTogether = 64;

// True when LIRC renders `remote`, a protocol remote of `codes` one code a line, back to them.
bool rendersBack(const std::string& remote, std::span<const Durations> codes, bool namesShared)
{
    constexpr std::string_view kBegin = "begin codes\n";
    constexpr std::string_view kEnd = "      end codes\n";
    const std::size_t begin = remote.find(kBegin);
    const std::size_t end = remote.rfind(kEnd);
    if (namesShared || codes.size() <= kCodesReadBackTogether || begin == std::string::npos ||
        end == std::string::npos || end < begin)
        return readsBackAs(remote, codes);
    const std::string_view head = std::string_view(remote).substr(0, begin + kBegin.size());
    const std::string_view tail = std::string_view(remote).substr(end);
    std::string_view lines = std::string_view(remote).substr(head.size(), end - head.size());
    std::string part;
    for (std::size_t first = 0; first < codes.size(); first += kCodesReadBackTogether) {
        const std::size_t count = std::min(kCodesReadBackTogether, codes.size() - first);
        part.assign(head);
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t lineEnd = lines.find('\n');
            if (lineEnd == std::string_view::npos)
                return false; // not a line a code: never so as the remotes are written
            part.append(lines.substr(0, lineEnd + 1));
            lines.remove_prefix(lineEnd + 1);
        }
        part.append(tail);
        if (!readsBackAs(part, codes.subspan(first, count)))
            return false;
    }
    return lines.empty();
}

// The first protocol remote for the codes that LIRC renders back to every code's durations,
// or nothing and why (nothing where the codes are of no protocol). LIRC reads back each
// distinct signal once, but where two codes have one name (`namesShared`): it is then given
// the whole remote, as LIRC sends the first code of a name for both.
std::string sentBack(std::span<const CompactCode> codes, const std::string& name, std::uint32_t hz,
                     bool namesShared, std::string& whyNot)
{
    CompactRemotes found = compactRemotes(codes, name, hz);
    whyNot = std::move(found.whyNot);
    if (found.checks.empty())
        return {};
    std::vector<Durations> want;
    if (namesShared) {
        want.reserve(codes.size());
        for (const CompactCode& code : codes)
            want.push_back(runsOf(code.signal));
    } else {
        want.reserve(found.distinct.size());
        for (const std::size_t k : found.distinct)
            want.push_back(runsOf(codes[k].signal));
    }
    for (std::size_t i = 0; i < found.checks.size(); ++i)
        if (namesShared) {
            std::string remote = found.remote(i);
            if (rendersBack(remote, want, true))
                return remote;
        } else if (rendersBack(found.checks[i], want, false)) {
            return found.remote(i);
        }
    whyNot = "LIRC does not send its " + found.protocol +
             " remote back within 40 us of each code's durations";
    return {};
}

} // namespace

ExportResult writeLircRemote(std::span<const ExportCode> codes, const ExportOptions& options)
{
    ExportResult out;
    // A remote has one carrier: codes of each carrier byte make a remote of their own. A code
    // LIRC cannot send (no pulse in it) is left out.
    std::vector<std::uint32_t> carriers;
    std::vector<const ExportCode*> sent;
    for (const ExportCode& code : codes) {
        if (code.signal.empty()) {
            out.notes.push_back(code.label + ": no pulse to send; left out");
            continue;
        }
        sent.push_back(&code);
        const std::uint32_t hz = code.signal.carrierOr(kDefaultCarrierHz);
        if (std::find(carriers.begin(), carriers.end(), hz) == carriers.end())
            carriers.push_back(hz);
    }

    std::string remoteName = exportName(options.remoteName, 0, true);
    if (options.remoteName.find_first_not_of(" \t") == std::string::npos)
        remoteName = "tavrel";
    // Room for the whole text at once, as raw codes would take it: a duration takes at most
    // six characters and a blank.
    std::size_t size = 64 + 200 * carriers.size();
    for (const ExportCode* code : sent)
        size += code->name.size() + 24 +
                7 * (code->signal.intro.size() + code->signal.repeat.size() +
                     code->signal.ending.size());
    out.text.reserve(textRoom(size, options));
    out.text = "# Written by Tavrel; durations in microseconds.\n";
    for (const std::uint32_t hz : carriers) {
        std::string name = remoteName;
        if (carriers.size() > 1)
            name += "_" + std::to_string(hz) + "Hz";
        std::vector<CompactCode> group;
        std::vector<const ExportCode*> members;
        for (const ExportCode* code : sent) {
            if (code->signal.carrierOr(kDefaultCarrierHz) != hz)
                continue;
            group.push_back(
                {utf8FromAnsi(exportName(code->name, code->number, true)), code->signal});
            members.push_back(code);
        }
        // Codes that share a name, each after the first said so: found by sorting, so that
        // a file of very many codes takes no time for it.
        std::vector<std::uint32_t> byName(group.size());
        for (std::uint32_t i = 0; i < byName.size(); ++i)
            byName[i] = i;
        std::stable_sort(byName.begin(), byName.end(), [&](std::uint32_t a, std::uint32_t b) {
            return group[a].name < group[b].name;
        });
        std::vector<std::uint32_t> firstOfName(group.size());
        for (std::size_t k = 0; k < byName.size(); ++k)
            firstOfName[byName[k]] = k > 0 && group[byName[k]].name == group[byName[k - 1]].name
                                         ? firstOfName[byName[k - 1]]
                                         : byName[k];
        bool namesShared = false;
        for (std::size_t i = 0; i < group.size(); ++i) {
            if (firstOfName[i] == i)
                continue;
            namesShared = true;
            out.notes.push_back(joined({members[i]->label, ": the name ", group[i].name,
                                        " is also ", members[firstOfName[i]]->label,
                                        "'s in remote ", name, "; LIRC sends the first of them"}));
        }
        std::string whyNot;
        const std::string compact =
            options.raw ? std::string() : sentBack(group, name, hz, namesShared, whyNot);
        if (compact.empty() && !whyNot.empty())
            out.notes.push_back("remote " + name + " written as raw codes: " + whyNot);
        flushWhenLarge(out.text, options);
        if (compact.empty())
            addRawRemote(out.text, group, name, hz, options);
        else
            out.text += compact;
    }
    return out;
}

} // namespace tavrel
