// The only place that talks to LIRC's library.
#include "formats/LircRemote.h"

#include "formats/LircBounds.h"
#include "formats/LircIncludes.h"
#include "formats/LircLines.h"
#include "formats/TextLines.h"
#include "signal/Durations.h"
#include "signal/Windows1252.h"

#include <lirc/config_file.h>
#include <lirc/ir_remote.h>
#include <lirc/lirc_log.h>
#include <lirc/transmit.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <utility>

namespace tavrel {

namespace {

// Pieces of a note, joined in one string.
std::string joined(std::initializer_list<std::string_view> pieces)
{
    std::string text;
    for (std::string_view piece : pieces)
        text += piece;
    return text;
}

constexpr std::uint32_t kDefaultCarrierHz = 38000;

struct RemotesDeleter {
    void operator()(ir_remote* remotes) const { free_config(remotes); }
};

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// LIRC reports parse errors through its log, to standard error unless told otherwise; the
// importer reports in its own words instead.
void quietLircLog()
{
    static const bool quiet = [] {
        loglevel = LIRC_ERROR;
        lirc_log_set_file("/dev/null");
        lirc_log_open("tavrel", 0, LIRC_ERROR);
        return true;
    }();
    (void)quiet;
}

std::vector<BurstPair> renderedPairs(const lirc_t* data, int length, std::uint32_t gap)
{
    std::vector<BurstPair> pairs;
    for (int i = 0; i < length; i += 2) {
        BurstPair pair;
        pair.onMicros = static_cast<std::uint32_t>(data[i] & PULSE_MASK);
        if (i + 1 < length)
            pair.offMicros = static_cast<std::uint32_t>(data[i + 1] & PULSE_MASK);
        pairs.push_back(pair);
    }
    if (pairs.empty())
        pairs.push_back({});
    pairs.back().offMicros += gap; // the space before the next code
    return pairs;
}

} // namespace

bool looksLikeLircRemote(std::string_view text)
{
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

// LIRC's rendering of one code, as the first press of its key: the toggle state goes back to
// its start, so that a toggle_mask remote renders every code the same way. A multi-value XMP
// code is rendered by its first value: LIRC would go round its values without end where they
// would be strung together, and fails there anyway.
bool renderCode(ir_remote& remote, ir_ncode& code)
{
    remote.toggle_mask_state = 0;
    const bool xmpValues = (remote.flags & IR_PROTOCOL_MASK) == XMP && code.next != nullptr;
    ir_code_node* const values = code.next;
    if (xmpValues)
        code.next = nullptr;
    send_buffer_init();
    const int rendered = send_buffer_put(&remote, &code);
    code.next = values;
    return rendered != 0 && !(xmpValues && remote.min_remaining_gap < kLircJoinedGap);
}

} // namespace

ImportResult readLircRemote(std::string_view text, const std::string& fileName)
{
    quietLircLog();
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
    ir_remote* parsed = read_config(file.get(), fileName.c_str());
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
            if (!renderCode(*remote, *code)) {
                result.notes.push_back({0, name + ": LIRC could not render this code"});
                continue;
            }
            const auto gap =
                static_cast<std::uint32_t>(std::max<lirc_t>(remote->min_remaining_gap, 0));
            const auto pairs = renderedPairs(send_buffer_data(), send_buffer_length(), gap);
            const EncodedBlock encoded = encodeBlock(carrier.byte, pairs, Destination::Record);
            for (const std::string& note : encoded.notes)
                result.notes.push_back({0, joined({name, ": ", note})});
            result.codes.push_back({name, encoded.block});
        }
    }
    if (result.codes.empty())
        return nothingFound();
    return result;
}

namespace {

// One code of a raw-codes remote: what a transmitter sends for the record (signal/Durations.h);
// its last space goes to the remote's gap.
std::string rawCode(const LibraryRecord& record, const std::string& name, std::uint32_t& gap)
{
    const SentCode sent = sentCode(std::span(record).first(kNameOffset));
    gap = std::max(gap, sent.gapMicros);
    std::string text = "    name " + name + "\n";
    for (std::size_t i = 0; i < sent.durations.size(); ++i) {
        text += i % 6 == 0 ? "        " : " ";
        text += std::to_string(sent.durations[i]);
        if (i % 6 == 5 || i + 1 == sent.durations.size())
            text += '\n';
    }
    return text;
}

} // namespace

ExportResult writeLircRemote(const CodeLibrary& library, const NameList& names,
                             const ExportOptions& options)
{
    ExportResult out;
    // A remote has one carrier: records of each carrier byte make a remote of their own. A
    // record LIRC cannot send (no pulse in it) is left out.
    std::vector<std::uint8_t> carriers;
    std::vector<bool> sent(kRecordCount, false);
    for (std::size_t row = 0; row < kRecordCount; ++row) {
        const LibraryRecord& record = library.records[row];
        if (!holdsCode(record))
            continue;
        const auto runs = blockRuns(std::span(record).first(kNameOffset));
        if (std::none_of(runs.begin(), runs.end(),
                         [](const Stretch& run) { return run.mark && run.micros > 0; })) {
            out.notes.push_back("row " + std::to_string(row) +
                                ": no pulse before its first zero byte; left out");
            continue;
        }
        sent[row] = true;
        if (std::find(carriers.begin(), carriers.end(), record[0]) == carriers.end())
            carriers.push_back(record[0]);
    }

    std::string remoteName = exportName(options.remoteName, 0, true);
    if (options.remoteName.find_first_not_of(" \t") == std::string::npos)
        remoteName = "tavrel";
    out.text = "# Written by Tavrel: raw codes, durations in microseconds.\n";
    for (const std::uint8_t carrier : carriers) {
        const std::uint32_t hz = carrierHzOfByte(carrier);
        std::string name = remoteName;
        if (carriers.size() > 1)
            name += "_" + std::to_string(hz) + "Hz";
        std::uint32_t gap = 0;
        std::string codes;
        std::vector<std::pair<std::string, std::size_t>> written; // code name, row
        for (std::size_t row = 0; row < kRecordCount; ++row) {
            const LibraryRecord& record = library.records[row];
            if (!sent[row] || record[0] != carrier)
                continue;
            const std::string codeName = utf8FromAnsi(exportName(names[row], row, true));
            const auto same = std::find_if(written.begin(), written.end(),
                                           [&](const auto& w) { return w.first == codeName; });
            if (same != written.end())
                out.notes.push_back(
                    joined({"row ", std::to_string(row), ": the name ", codeName, " is also row ",
                            std::to_string(same->second), "'s in remote ", name,
                            "; LIRC sends the first of them"}));
            written.emplace_back(codeName, row);
            codes += rawCode(record, codeName, gap);
        }
        out.text += "\nbegin remote\n  name  " + name + "\n";
        out.text += "  flags RAW_CODES\n  eps            30\n  aeps          100\n";
        out.text += "  frequency    " + std::to_string(hz) + "\n";
        out.text += "  gap          " + std::to_string(gap != 0 ? gap : kDefaultGapMicros) + "\n";
        out.text += "  begin raw_codes\n" + codes + "  end raw_codes\nend remote\n";
    }
    return out;
}

} // namespace tavrel
