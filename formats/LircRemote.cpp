// The only place that talks to LIRC's library.
#include "formats/LircRemote.h"

#include "formats/LircBounds.h"
#include "formats/LircCompact.h"
#include "formats/LircIncludes.h"
#include "formats/LircLibrary.h"
#include "formats/LircLines.h"
#include "formats/TextLines.h"
#include "signal/Durations.h"
#include "signal/Windows1252.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <utility>

namespace tavrel {

namespace {

constexpr std::uint32_t kDefaultCarrierHz = 38000;

struct RemotesDeleter {
    void operator()(ir_remote* remotes) const { loadedLirc().free_config(remotes); }
};

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// LIRC reports parse errors through its log, to standard error unless told otherwise; the
// importer reports in its own words instead.
void quietLircLog(const LircLibrary& lirc)
{
    static const bool quiet = [&lirc] {
        *lirc.loglevel = LIRC_ERROR;
        lirc.lirc_log_set_file("/dev/null");
        lirc.lirc_log_open("tavrel", 0, LIRC_ERROR);
        return true;
    }();
    (void)quiet;
}

// Appends what LIRC rendered to `pairs`, the gap after it added to its last space.
void addRendered(std::vector<BurstPair>& pairs, const lirc_t* data, int length, std::uint32_t gap)
{
    const std::size_t start = pairs.size();
    for (int i = 0; i < length; i += 2) {
        BurstPair pair;
        pair.onMicros = static_cast<std::uint32_t>(data[i] & PULSE_MASK);
        if (i + 1 < length)
            pair.offMicros = static_cast<std::uint32_t>(data[i + 1] & PULSE_MASK);
        pairs.push_back(pair);
    }
    if (pairs.size() == start)
        pairs.push_back({});
    pairs.back().offMicros += gap; // the space before the next code
}

} // namespace

namespace {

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

// The longest duration a block can hold: every element byte a long run.
constexpr std::int64_t kMaxBlockMicros =
    std::int64_t{kDataAreaElements} * kLongRunUnits * kUnitMicros;
// More repeats than a block has bytes cannot be held.
constexpr int kMaxRepeats = static_cast<int>(kDataAreaElements);
// LIRC strings repeats and the codes of a multi-value XMP code together when the gap after
// them is shorter than this.
constexpr lirc_t kLircJoinedGap = 10000;

// Why LIRC must not render a remote: a duration no block can hold, or more repeats than one
// has bytes. Empty when it may.
std::string refusedTimings(const ir_remote& remote)
{
    const std::pair<const char*, std::int64_t> durations[] = {
        {"header", remote.phead},
        {"header", remote.shead},
        {"three", remote.pthree},
        {"three", remote.sthree},
        {"two", remote.ptwo},
        {"two", remote.stwo},
        {"one", remote.pone},
        {"one", remote.sone},
        {"zero", remote.pzero},
        {"zero", remote.szero},
        {"plead", remote.plead},
        {"ptrail", remote.ptrail},
        {"foot", remote.pfoot},
        {"foot", remote.sfoot},
        {"repeat", remote.prepeat},
        {"repeat", remote.srepeat},
        {"pre", remote.pre_p},
        {"pre", remote.pre_s},
        {"post", remote.post_p},
        {"post", remote.post_s},
        {"gap", remote.gap},
        {"gap", remote.gap2},
        {"repeat_gap", remote.repeat_gap},
    };
    for (const auto& [key, micros] : durations)
        if (micros < 0 || micros > kMaxBlockMicros)
            return std::string(key) + " " + std::to_string(micros) +
                   " us is longer than a block can hold (" + std::to_string(kMaxBlockMicros) +
                   " us)";
    if (remote.min_repeat > kMaxRepeats)
        return "min_repeat " + std::to_string(remote.min_repeat) +
               " is more repeats than a block has bytes (" + std::to_string(kMaxRepeats) + ")";
    return {};
}

// Why LIRC must not render a raw code: a duration no block can hold. Empty when it may.
std::string refusedSignals(const ir_ncode& code)
{
    for (int i = 0; i < code.length; ++i)
        if (code.signals[i] < 0 || code.signals[i] > kMaxBlockMicros)
            return "a duration of " + std::to_string(static_cast<std::uint32_t>(code.signals[i])) +
                   " us is longer than a block can hold (" + std::to_string(kMaxBlockMicros) +
                   " us)";
    return {};
}

// More pairs than a library record can hold: a press is not rendered further.
constexpr std::size_t kMaxPressPairs = kRecordElements / 2 + 1;

// LIRC's rendering of one press of a key, as lircd sends it: the code, then its min_repeat
// repeats (the remote's `repeat` frame where it has one), each followed by its gap. The toggle
// state goes back to its start first, so that a toggle_mask remote renders every code the
// same way. A multi-value XMP code is rendered by its first value: LIRC would go round its
// values without end where they would be strung together, and fails there anyway. Rendering
// stops once a record could not hold more; `offered` is then what the whole press would
// have, the repeats not rendered counted like the last one. False when LIRC cannot render
// the code.
bool renderPress(const LircLibrary& lirc, ir_remote& remote, ir_ncode& code,
                 std::vector<BurstPair>& pairs, std::size_t& offered)
{
    remote.toggle_mask_state = 0;
    *lirc.repeat_remote = nullptr; // a first press; LIRC counts down min_repeat from here
    const bool xmpValues = (remote.flags & IR_PROTOCOL_MASK) == XMP && code.next != nullptr;
    ir_code_node* const values = code.next;
    if (xmpValues)
        code.next = nullptr;
    // A raw remote repeats its code: a `repeat` line there would be sent from a buffer LIRC
    // does not point at.
    const lirc_t repeatPulse = remote.prepeat;
    if (is_raw(&remote))
        remote.prepeat = 0;
    bool rendered = true;
    // Repeats go on from the buffer the code was rendered into, as in lircd.
    lirc.send_buffer_init();
    while (true) {
        rendered = lirc.send_buffer_put(&remote, &code) != 0 &&
                   !(xmpValues && remote.min_remaining_gap < kLircJoinedGap);
        if (!rendered)
            break;
        const auto gap = static_cast<std::uint32_t>(std::max<lirc_t>(remote.min_remaining_gap, 0));
        const std::size_t before = pairs.size();
        addRendered(pairs, lirc.send_buffer_data(), lirc.send_buffer_length(), gap);
        offered = pairs.size();
        // LIRC strings repeats with short gaps onto the code itself; lircd sends the others
        // one by one, as a repeat of the code.
        if (remote.repeat_countdown <= 0)
            break;
        if (pairs.size() > kMaxPressPairs) {
            offered += static_cast<std::size_t>(remote.repeat_countdown) * (pairs.size() - before);
            break;
        }
        --remote.repeat_countdown;
        *lirc.repeat_remote = &remote;
        *lirc.repeat_code = &code;
    }
    *lirc.repeat_remote = nullptr;
    *lirc.repeat_code = nullptr;
    remote.prepeat = repeatPulse;
    code.next = values;
    return rendered;
}

} // namespace

ImportResult readLircRemote(std::string_view text, const std::string& fileName,
                            const CodeSink* sink)
{
    std::string unloaded;
    const LircLibrary* lirc = lircLibrary(&unloaded);
    if (lirc == nullptr)
        return ImportResult::failed(unloaded);
    quietLircLog(*lirc);
    const std::string lines = lircLineEnds(text);
    ResolvedText resolved = resolveLircIncludes(lines, fileName);
    BoundedText bounded = boundLircText(resolved.text);
    ImportResult result;
    result.notes = std::move(resolved.notes);
    result.notes.insert(result.notes.end(), bounded.notes.begin(), bounded.notes.end());
    auto nothingFound = [&] {
        std::string reason(kNoCodesFound);
        if (!result.notes.empty())
            reason += ": " + result.notes.front().reason;
        return ImportResult::failed(reason);
    };
    if (!bounded.anyRemote)
        return nothingFound();

    // LIRC's parser reads a stream; the text in memory serves as one.
    std::string& copy = bounded.text;
    std::unique_ptr<std::FILE, FileCloser> file(
        fmemopen(copy.empty() ? nullptr : copy.data(), std::max<std::size_t>(copy.size(), 1), "r"));
    if (!file)
        return ImportResult::failed("could not read the file");
    ir_remote* parsed = lirc->read_config(file.get(), fileName.c_str());
    // Some of LIRC's errors come back as (void*)-1 rather than a null pointer.
    if (parsed == nullptr || reinterpret_cast<std::intptr_t>(parsed) == -1)
        return ImportResult::failed("LIRC could not read this file as a remote");
    const std::unique_ptr<ir_remote, RemotesDeleter> remotes(parsed);
    for (ir_remote* remote = remotes.get(); remote != nullptr; remote = remote->next) {
        const std::string remoteName = remote->name != nullptr ? remote->name : "";
        if (const std::string refused = refusedTimings(*remote); !refused.empty()) {
            result.notes.push_back(
                {0, joined({"remote ", remoteName, ": ", refused, "; left out"})});
            continue;
        }
        const HeldCarrier carrier =
            heldCarrier(remote->freq != 0 ? remote->freq : kDefaultCarrierHz);
        if (!carrier.note.empty())
            result.notes.push_back({0, joined({"remote ", remoteName, ": ", carrier.note})});
        for (ir_ncode* code = remote->codes; code != nullptr && code->name != nullptr; ++code) {
            const std::string name = recordNameOf(ansiFromUtf8(code->name));
            if (const std::string refused = refusedSignals(*code); !refused.empty()) {
                result.notes.push_back({0, joined({name, ": ", refused, "; left out"})});
                continue;
            }
            std::vector<BurstPair> pairs;
            std::size_t offered = 0;
            if (!renderPress(*lirc, *remote, *code, pairs, offered)) {
                result.notes.push_back({0, name + ": LIRC could not render this code"});
                continue;
            }
            EncodedBlock encoded = encodeBlock(carrier.byte, pairs, Destination::Record);
            if (offered > encoded.pairs) {
                encoded.pairs = offered;
                encoded.notes = {encoded.cutNote()};
            }
            for (const std::string& note : encoded.notes)
                result.notes.push_back({0, joined({name, ": ", note})});
            result.add({name, encoded.block}, sink);
        }
    }
    if (result.codeCount == 0)
        return nothingFound();
    return result;
}

namespace {

// A raw-codes remote, appended to `text`: six durations a line, as irrecord writes them.
void addRawRemote(std::string& text, std::span<const CompactCode> codes, const std::string& name,
                  std::uint32_t hz, const ExportOptions& options)
{
    // The remote's gap is its codes' longest, in a field wide enough for the longest a block
    // holds; it comes before them, so each code may be written out as soon as it is made.
    std::uint32_t gap = 0;
    for (const CompactCode& code : codes)
        gap = std::max(gap, sentGap(code.signal));
    char gapField[16];
    std::snprintf(gapField, sizeof gapField, "%10u", gap != 0 ? gap : kDefaultGapMicros);
    text += "\nbegin remote\n  name  " + name + "\n";
    text += "  flags RAW_CODES\n  eps            30\n  aeps          100\n";
    text += "  frequency    " + std::to_string(hz) + "\n";
    text.append("  gap   ").append(gapField).append("\n  begin raw_codes\n");
    for (const CompactCode& code : codes) {
        flushWhenLarge(text, options);
        const SentCode sent = sentCode(code.signal); // what a transmitter sends
        text.append("    name ").append(code.name).append("\n");
        // A line at a time: eight blanks, six numbers of at most ten digits, and blanks.
        char line[8 + 6 * 11 + 1];
        const std::span<const std::uint32_t> durations = sent.durations;
        for (std::size_t first = 0; first < durations.size(); first += 6) {
            char* at = std::fill_n(line, 8, ' ');
            for (const std::uint32_t micros : durations.subspan(first).first(
                     std::min<std::size_t>(6, durations.size() - first))) {
                if (at != line + 8)
                    *at++ = ' ';
                at = std::to_chars(at, line + sizeof line, micros).ptr;
            }
            *at++ = '\n';
            text.append(line, at);
        }
    }
    text += "  end raw_codes\nend remote\n";
}

// True when LIRC reads `remote` back to `codes`, each to its block within a unit.
bool readsBackAs(const std::string& remote, std::span<const CompactCode> codes)
{
    const ImportResult back = readLircRemote(remote, {});
    if (back.fileError || !back.notes.empty() || back.codes.size() != codes.size())
        return false;
    for (std::size_t i = 0; i < codes.size(); ++i)
        if (!sameWithinAUnit(codes[i].signal, back.codes[i].block))
            return false;
    return true;
}

// LIRC's parser compares each code's name with every other's, so a remote of many codes with
// names of their own is read back this many codes at a time: its header with part of its
// codes, which LIRC renders as it renders them in the whole remote.
constexpr std::size_t kCodesReadBackTogether = 64;

// True when LIRC renders `remote`, a protocol remote of `codes` one code a line, back to them.
bool rendersBack(const std::string& remote, std::span<const CompactCode> codes, bool namesShared)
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

// The first protocol remote for the codes that LIRC renders back to every code's block, or
// nothing. `namesShared` when two codes have one name: LIRC is then given them all together.
std::string sentBack(std::span<const CompactCode> codes, const std::string& name, std::uint32_t hz,
                     bool namesShared)
{
    for (std::string& remote : compactRemotes(codes, name, hz))
        if (rendersBack(remote, codes, namesShared))
            return std::move(remote);
    return {};
}

} // namespace

ExportResult writeLircRemote(std::span<const ExportCode> codes, const ExportOptions& options)
{
    ExportResult out;
    // A remote has one carrier: codes of each carrier byte make a remote of their own. A code
    // LIRC cannot send (no pulse in it) is left out.
    std::vector<std::uint8_t> carriers;
    std::vector<const ExportCode*> sent;
    for (const ExportCode& code : codes) {
        if (code.signal.empty() || !hasPulse(code.signal)) {
            out.notes.push_back(code.label + ": no pulse before its first zero byte; left out");
            continue;
        }
        sent.push_back(&code);
        if (std::find(carriers.begin(), carriers.end(), code.signal[0]) == carriers.end())
            carriers.push_back(code.signal[0]);
    }

    std::string remoteName = exportName(options.remoteName, 0, true);
    if (options.remoteName.find_first_not_of(" \t") == std::string::npos)
        remoteName = "tavrel";
    // Room for the whole text at once, as raw codes would take it: a duration takes at most
    // six characters and a blank.
    std::size_t size = 64 + 200 * carriers.size();
    for (const ExportCode* code : sent) {
        const auto end = std::find(code->signal.begin() + 1, code->signal.end(), 0);
        size += code->name.size() + 24 + 7 * static_cast<std::size_t>(end - code->signal.begin());
    }
    out.text.reserve(textRoom(size, options));
    out.text = "# Written by Tavrel; durations in microseconds.\n";
    for (const std::uint8_t carrier : carriers) {
        const std::uint32_t hz = carrierHzOfByte(carrier);
        std::string name = remoteName;
        if (carriers.size() > 1)
            name += "_" + std::to_string(hz) + "Hz";
        std::vector<CompactCode> group;
        std::vector<const ExportCode*> members;
        for (const ExportCode* code : sent) {
            if (code->signal[0] != carrier)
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
        const std::string compact =
            options.raw ? std::string() : sentBack(group, name, hz, namesShared);
        flushWhenLarge(out.text, options);
        if (compact.empty())
            addRawRemote(out.text, group, name, hz, options);
        else
            out.text += compact;
    }
    return out;
}

} // namespace tavrel
