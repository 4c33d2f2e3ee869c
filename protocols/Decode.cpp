#include "protocols/Decode.h"

#include "protocols/Table.h"
#include "signal/Durations.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <random>

namespace tavrel {

namespace {

using protocols::TableEntry;

// A space this long ends a frame: longer than any space inside the table's frames but their
// gaps.
constexpr std::uint32_t kFrameGapMicros = 6000;
// A last space this long closes a frame: longer than any space within the table's frames
// after a lead-in.
constexpr std::uint32_t kClosedMicros = 4000;

// The first mark and space of a signal, the index's key.
struct Lead {
    std::uint32_t mark = 0;
    std::uint32_t space = 0;
};

bool near(double measured, double expected)
{
    const double off = std::abs(measured - expected);
    return off <= 150 || off <= 0.35 * expected;
}

// Each entry with the leads its renderings begin with (its parameters' ends and values drawn
// between them), so that a signal is tried only on the protocols whose lead suits it.
struct Indexed {
    const TableEntry* entry = nullptr;
    std::vector<Lead> leads; // empty: tried on every signal
    // The durations of its first frame, up to its first space of kFrameGapMicros or more,
    // where every rendering has the same (0 where they differ, as a bi-phase code's do).
    std::size_t frameLength = 0;
    // The places in the table of the protocols it is preferred over.
    std::vector<std::size_t> preferOver;
};

// The durations up to and including the first space of kFrameGapMicros or more.
std::size_t firstFrameLength(const Durations& durations)
{
    for (std::size_t i = 1; i < durations.size(); i += 2)
        if (durations[i] >= kFrameGapMicros)
            return i + 1;
    return durations.size();
}

Lead leadOf(const Durations& durations)
{
    Lead lead;
    if (!durations.empty())
        lead.mark = durations[0];
    if (durations.size() > 1)
        lead.space = durations[1];
    return lead;
}

// One entry's index: its leads and first-frame length from its renderings (its parameters'
// ends and values drawn between them); the entry null where its notation did not parse.
Indexed indexOf(const TableEntry& entry, std::span<const TableEntry> table)
{
    std::mt19937 random(1);
    // Parsed here for the index alone, not kept: of the table's protocols, only those a
    // decode goes on to try stay parsed (the entry parses its own when first asked), so a
    // program that decodes a few codes does not hold every protocol's tree.
    const irp::Protocol::Parsed parsed = irp::Protocol::parse(entry.irp);
    if (!parsed.protocol)
        return {};
    const irp::Protocol* protocol = &*parsed.protocol;
    Indexed one{&entry, {}, 0, {}};
    bool complete = true;
    bool sameLength = true;
    for (int k = 0; k < 24 && complete; ++k) {
        irp::Values values;
        for (const irp::ParameterSpec& spec : protocol->parameters()) {
            std::int64_t v = k == 0 ? spec.min : spec.max;
            if (k > 1)
                v = spec.min + static_cast<std::int64_t>(
                                   random() % static_cast<std::uint64_t>(spec.max - spec.min + 1));
            values.emplace_back(spec.name, v);
        }
        const irp::RenderOutcome outcome = protocol->render(values);
        if (!outcome.signal) {
            complete = k > 0; // a drawn set outside a constraint: the others stand
            continue;
        }
        Durations press = outcome.signal->intro;
        press.insert(press.end(), outcome.signal->repeat.begin(), outcome.signal->repeat.end());
        const std::size_t length = firstFrameLength(press);
        if (one.frameLength != 0 && one.frameLength != length)
            sameLength = false;
        one.frameLength = length;
        for (const Durations* part : {&outcome.signal->intro, &outcome.signal->repeat}) {
            if (part->empty())
                continue;
            const Lead lead = leadOf(*part);
            const bool known = std::any_of(one.leads.begin(), one.leads.end(), [&](Lead l) {
                return l.mark == lead.mark && l.space == lead.space;
            });
            if (!known)
                one.leads.push_back(lead);
        }
    }
    if (!complete)
        one.leads.clear();
    if (!complete || !sameLength)
        one.frameLength = 0;
    for (const std::string& name : entry.preferOver)
        for (std::size_t i = 0; i < table.size(); ++i)
            if (table[i].name == name)
                one.preferOver.push_back(i);
    return one;
}

// The index of every entry, each made the first time it is looked at: a decode among a few
// protocols renders only theirs.
class TableIndex {
public:
    explicit TableIndex(std::span<const TableEntry> table)
        : table_(table)
        , made_(std::make_unique<std::once_flag[]>(table_.size()))
        , entries_(std::make_unique<Indexed[]>(table_.size()))
    {
    }
    std::size_t size() const { return table_.size(); }
    const TableEntry& entry(std::size_t i) const { return table_[i]; }
    const Indexed& at(std::size_t i) const
    {
        if (!allMade_.load(std::memory_order_acquire))
            std::call_once(made_[i], [&] { entries_[i] = indexOf(table_[i], table_); });
        return entries_[i];
    }

    // The places of the protocols whose lead may be `lead`, in table order, into `out`: those
    // with a lead mark near `lead.mark` and those tried on every signal. The first call indexes
    // the whole table.
    void candidates(Lead lead, std::vector<std::size_t>& out) const
    {
        std::call_once(byMarkMade_, [&] { indexByMark(); });
        out.clear();
        const double m = lead.mark;
        const double lo = std::min(m - 150, m / 1.35) - 1;
        const double hi = std::max(m + 150, m / 0.65) + 1;
        const auto from = std::lower_bound(
            byMark_.begin(), byMark_.end(), lo,
            [](const std::pair<std::uint32_t, std::size_t>& e, double v) { return e.first < v; });
        // A bit for each place, so that the places come out in order and once each.
        thread_local std::vector<std::uint64_t> places;
        places.assign(everywhereBits_.begin(), everywhereBits_.end());
        for (auto it = from; it != byMark_.end() && it->first <= hi; ++it)
            places[it->second / 64] |= std::uint64_t{1} << (it->second % 64);
        for (std::size_t word = 0; word < places.size(); ++word)
            for (std::uint64_t bits = places[word]; bits != 0; bits &= bits - 1)
                out.push_back(word * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
    }

private:
    void indexByMark() const
    {
        for (std::size_t i = 0; i < table_.size(); ++i) {
            const Indexed& one = at(i);
            if (one.entry == nullptr)
                continue;
            if (one.leads.empty())
                everywhere_.push_back(i);
            for (const Lead& l : one.leads)
                byMark_.emplace_back(l.mark, i);
        }
        std::sort(byMark_.begin(), byMark_.end());
        everywhereBits_.assign((table_.size() + 63) / 64, 0);
        for (const std::size_t i : everywhere_)
            everywhereBits_[i / 64] |= std::uint64_t{1} << (i % 64);
        allMade_.store(true, std::memory_order_release);
    }

    std::span<const TableEntry> table_;
    std::unique_ptr<std::once_flag[]> made_;
    std::unique_ptr<Indexed[]> entries_;
    mutable std::once_flag byMarkMade_;
    // Each lead mark with the place of its protocol, by mark.
    mutable std::vector<std::pair<std::uint32_t, std::size_t>> byMark_;
    mutable std::vector<std::size_t> everywhere_;       // the protocols without leads
    mutable std::vector<std::uint64_t> everywhereBits_; // a bit for each of those, by place
    // Every entry is indexed (after the first call of candidates): at() looks no further.
    mutable std::atomic<bool> allMade_{false};
};

const TableIndex& tableIndex()
{
    static const TableIndex index(protocols::protocolTable());
    return index;
}

struct Match {
    const TableEntry* entry = nullptr;
    irp::Values values;
    std::size_t order = 0; // in the table
};

// How far `durations` lie from what `match` renders: the relative errors of the durations
// they share, but the last, added, over their count.
double timingError(const Match& match, const Durations& durations)
{
    const irp::RenderOutcome outcome = match.entry->protocol()->render(match.values);
    if (!outcome.signal)
        return std::numeric_limits<double>::infinity();
    Durations rendered = outcome.signal->intro;
    rendered.insert(rendered.end(), outcome.signal->repeat.begin(), outcome.signal->repeat.end());
    const std::size_t n = std::min(rendered.size(), durations.size());
    if (n < 2)
        return std::numeric_limits<double>::infinity();
    double error = 0;
    for (std::size_t i = 0; i + 1 < n; ++i)
        error += std::abs(static_cast<double>(durations[i]) - rendered[i]) /
                 std::max<double>(rendered[i], 1);
    return error / static_cast<double>(n - 1);
}

// The one match a signal is named by: of those no other match is preferred over, the one on
// the carrier closest to the signal's (where it states one), then the closest timing, then the
// first in the table.
const Match* chosen(const std::vector<Match>& matches, const Durations& durations,
                    std::optional<std::uint32_t> carrierHz)
{
    std::vector<const Match*> left;
    for (const Match& match : matches) {
        const bool beaten = std::any_of(matches.begin(), matches.end(), [&](const Match& other) {
            return &other != &match &&
                   std::any_of(other.entry->preferOver.begin(), other.entry->preferOver.end(),
                               [&](const std::string& name) { return name == match.entry->name; });
        });
        if (!beaten)
            left.push_back(&match);
    }
    if (left.empty())
        return nullptr;
    if (left.size() == 1)
        return left[0];
    const auto carrierOff = [&](const Match* match) {
        return carrierHz ? std::abs(match->entry->protocol()->carrierHz() - *carrierHz) : 0.0;
    };
    double leastCarrier = std::numeric_limits<double>::infinity();
    for (const Match* match : left)
        leastCarrier = std::min(leastCarrier, carrierOff(match));
    std::erase_if(left, [&](const Match* match) { return carrierOff(match) > leastCarrier + 500; });
    const Match* best = nullptr;
    double least = 0;
    for (const Match* match : left) {
        const double error = timingError(*match, durations);
        if (best == nullptr || error < least - 1e-9) {
            best = match;
            least = error;
        }
    }
    return best;
}

Decode nameOf(const Match& match)
{
    Decode decode{match.entry->decodeAs.empty() ? match.entry->name : match.entry->decodeAs, {}};
    const irp::Protocol& protocol = *match.entry->protocol();
    for (const auto& [name, value] : match.values) {
        const auto& hidden = match.entry->hideDefault;
        if (std::find(hidden.begin(), hidden.end(), name) != hidden.end() &&
            protocol.defaultValue(name, match.values) == value)
            continue;
        decode.params.emplace_back(name, static_cast<std::uint32_t>(value));
    }
    return decode;
}

// Whether a capture beginning with `lead` may be of the protocol `indexed` indexes.
bool suits(const Indexed& indexed, Lead lead)
{
    return indexed.leads.empty() ||
           std::any_of(indexed.leads.begin(), indexed.leads.end(), [&](const Lead& l) {
               return near(lead.mark, l.mark) && (l.space == 0 || near(lead.space, l.space) ||
                                                  (lead.space > l.space && l.space < 2000));
           });
}

// Whether `capture` (from a mark to a mark) may be the start of a longer signal of a protocol
// whose lead suits it, other than `named`'s (which sends its own repeats after it): then a
// capture that ends in it may have been cut there, and be that protocol's.
bool mayBeCut(std::span<const std::uint32_t> capture, const TableEntry* named,
              std::span<const std::string_view> among, const TableIndex& index)
{
    if (capture.size() < 2)
        return true;
    const Lead lead{capture[0], capture[1]};
    std::vector<std::size_t> tried;
    if (among.empty()) {
        index.candidates(lead, tried);
    } else {
        for (std::size_t i = 0; i < index.size(); ++i)
            if (std::find(among.begin(), among.end(), index.entry(i).name) != among.end())
                tried.push_back(i);
    }
    return std::any_of(tried.begin(), tried.end(), [&](std::size_t i) {
        const Indexed& indexed = index.at(i);
        return indexed.entry != nullptr && indexed.entry != named && suits(indexed, lead) &&
               indexed.entry->protocol()->mayBegin(capture, kFrameGapMicros);
    });
}

// The matches of a capture, the protocols whose lead suits it tried; with `every`, also those
// a match found is preferred over.
std::vector<Match> matchesOf(const Durations& durations, std::span<const std::string_view> among,
                             const TableIndex& index, bool every = false)
{
    std::vector<Match> matches;
    if (durations.size() < 2)
        return matches;
    thread_local IrSignal capture; // its storage kept from one capture to the next
    capture.intro.assign(durations.begin(), durations.end());
    const Lead lead = leadOf(durations);
    const std::size_t frameLength = firstFrameLength(durations);
    const irp::Tolerance tolerance;
    thread_local std::vector<std::size_t> tried;
    thread_local std::vector<bool> beaten;
    if (among.empty()) {
        index.candidates(lead, tried);
    } else {
        tried.clear();
        for (std::size_t i = 0; i < index.size(); ++i)
            if (std::find(among.begin(), among.end(), index.entry(i).name) != among.end())
                tried.push_back(i);
    }
    beaten.assign(index.size(), false);
    for (const std::size_t i : tried) {
        const std::size_t order = i + 1;
        const Indexed& indexed = index.at(i);
        if (indexed.entry == nullptr)
            continue;
        if (indexed.frameLength != 0 && indexed.frameLength != frameLength)
            continue;
        // A protocol a match already found is preferred over would lose to it: not tried.
        if (beaten[i] && !every)
            continue;
        if (!suits(indexed, lead))
            continue;
        for (irp::Values& values : indexed.entry->protocol()->decode(capture, tolerance)) {
            matches.push_back({indexed.entry, std::move(values), order});
            for (const std::size_t over : indexed.preferOver)
                beaten[over] = true;
        }
    }
    return matches;
}

// Where a capture's frames end: after each space of kFrameGapMicros or more.
std::vector<std::size_t> frameEnds(const Durations& durations)
{
    std::vector<std::size_t> ends;
    for (std::size_t i = 1; i < durations.size(); i += 2)
        if (durations[i] >= kFrameGapMicros)
            ends.push_back(i + 1);
    return ends;
}

// The codes a capture of frames ending at `ends` (up to `to`) holds one after another, where
// it is no one code: from each frame on, the longest run of frames that is a code (a learn of
// a two-part key, as Pioneer's, is its two codes). Every frame is in one such run, or the
// capture is not codes one after another and none are given: a frame no code explains is as
// likely noise as a code. At most kMaxRuns runs are tried, so a capture of many frames stays
// quick.
template <class DecodeOf>
std::vector<Decode> codesOneAfterAnother(const std::vector<std::size_t>& ends, std::size_t to,
                                         const DecodeOf& decodeOf)
{
    constexpr int kMaxRuns = 64;
    std::vector<std::size_t> starts = {0};
    for (const std::size_t end : ends)
        if (end < to)
            starts.push_back(end);
    std::vector<Decode> codes;
    int runs = 0;
    std::size_t k = 0;
    while (k < starts.size()) {
        std::optional<Decode> found;
        std::size_t next = k + 1;
        for (std::size_t j = starts.size(); j > k && !found; --j) {
            const std::size_t end = j == starts.size() ? to : starts[j];
            if (k == 0 && end == to)
                continue; // the whole capture, read as one code before
            if (++runs > kMaxRuns)
                return {};
            if ((found = decodeOf(starts[k], end)))
                next = j;
        }
        if (!found)
            return {};
        codes.push_back(std::move(*found));
        k = next;
    }
    return codes.size() >= 2 ? codes : std::vector<Decode>{};
}

// What a capture is read as, and how.
struct CaptureRead {
    bool all = false;   // every protocol that explains it, not only the one it is named by
    bool parts = false; // where it is no one code, the codes it holds one after another
};

CaptureDecodes decodeCapture(Durations durations, std::optional<std::uint32_t> carrierHz,
                             std::span<const std::string_view> among = {},
                             const TableIndex& index = tableIndex(), CaptureRead how = {})
{
    CaptureDecodes out;
    if (durations.size() % 2 == 1)
        durations.push_back(0); // the last mark runs into the end
    if (durations.size() < 4)
        return out;
    const std::vector<std::size_t> ends = frameEnds(durations);
    // A capture whose last space is shorter than any gap after a frame ran into its end: its
    // last frame may be the start of a longer one (a JVC frame is the first half of an NEC
    // frame), so only the frames before it are read.
    const bool open = durations.back() < kClosedMicros;
    const std::size_t to = open ? (ends.empty() ? 0 : ends.back()) : durations.size();
    const auto partOf = [&](std::size_t from, std::size_t end) {
        return Durations(durations.begin() + static_cast<std::ptrdiff_t>(from),
                         durations.begin() + static_cast<std::ptrdiff_t>(end));
    };
    const auto decodeOf = [&](std::size_t from, std::size_t end) -> std::optional<Decode> {
        if (end <= from)
            return std::nullopt;
        const Durations part = partOf(from, end);
        const std::vector<Match> matches = matchesOf(part, among, index);
        if (const Match* match = chosen(matches, part, carrierHz))
            return nameOf(*match);
        return std::nullopt;
    };
    // The decodes of the run of durations from `from` to `end`, the capture read as one code:
    // the one it is named by, then, where every one is asked for, the other protocols that
    // explain it, in table order.
    const auto decodesOf = [&](std::size_t from, std::size_t end,
                               const Decode& named) -> std::vector<Decode> {
        std::vector<Decode> decodes = {named};
        if (!how.all)
            return decodes;
        const Durations part = partOf(from, end);
        for (const Match& match : matchesOf(part, among, index, true)) {
            Decode other = nameOf(match);
            if (std::find(decodes.begin(), decodes.end(), other) == decodes.end())
                decodes.push_back(std::move(other));
        }
        return decodes;
    };
    if (auto decode = decodeOf(0, to)) {
        out.decodes = decodesOf(0, to, *decode);
        return out;
    }
    // A last frame that is no code of its own either (a ditto other than the protocol's) is
    // left out; one that is a code is not: the capture holds two codes.
    if (!open && ends.size() >= 2 && !decodeOf(ends[ends.size() - 2], to)) {
        if (auto decode = decodeOf(0, ends[ends.size() - 2])) {
            out.decodes = decodesOf(0, ends[ends.size() - 2], *decode);
            return out;
        }
    }
    // A first frame that is no code of its own is passed over (a learn often starts late,
    // with the end of a frame before it); one that is a code is not: the rest is another.
    if (!ends.empty() && ends.front() < to && !decodeOf(0, ends.front()))
        if (auto decode = decodeOf(ends.front(), to)) {
            out.decodes = decodesOf(ends.front(), to, *decode);
            return out;
        }
    // Otherwise a capture that ran into its end is read whole, its end taken for silence (the
    // silence after a learn's last mark is seldom kept), where no other protocol whose lead
    // suits it would send more after it: then it was not cut short from that one. So a
    // capture of X10 frames is X10, but JVC's 16 bits at NEC's timing stay unread (they begin
    // NEC's 32), and so does a Sony15 frame without its gap (it begins Sony20's).
    if (open) {
        const Durations whole = partOf(0, durations.size());
        const std::vector<Match> matches = matchesOf(whole, among, index);
        if (const Match* match = chosen(matches, whole, carrierHz))
            if (!mayBeCut(std::span(whole).first(whole.size() - 1), match->entry, among, index)) {
                out.decodes = decodesOf(0, durations.size(), nameOf(*match));
                return out;
            }
    }
    if (how.parts)
        out.parts = codesOneAfterAnother(ends, to, decodeOf);
    return out;
}

} // namespace

std::string Decode::text() const
{
    std::string out = protocol;
    for (const auto& [name, value] : params)
        out += "  " + name + "=" + std::to_string(value);
    return out;
}

std::vector<Decode> decodeDurations(const Durations& durations)
{
    return decodeCapture(durations, std::nullopt).decodes;
}

namespace {

Durations blockCapture(std::span<const std::uint8_t> block)
{
    Durations durations;
    forEachStoredRun(block, [&](bool mark, std::uint32_t micros) {
        if (mark || !durations.empty()) // not the silence before the first pulse
            durations.push_back(micros);
        return true;
    });
    return durations;
}

} // namespace

std::vector<Decode> decodeBlock(std::span<const std::uint8_t> block)
{
    if (block.empty())
        return {};
    return decodeCapture(blockCapture(block), carrierHzOfByte(block[0])).decodes;
}

CaptureDecodes decodeBlockInFull(std::span<const std::uint8_t> block, bool all)
{
    if (block.empty())
        return {};
    return decodeCapture(blockCapture(block), carrierHzOfByte(block[0]), {}, tableIndex(),
                         {all, true});
}

namespace {

// What one press of a signal sends, as a capture: without a gap given, the last frame runs
// into the end, as in a block.
Durations captureOf(const IrSignal& signal)
{
    Durations durations = joinedDurations(signal.press(1));
    if (!durations.empty() && durations.back() == 0)
        durations.pop_back();
    return durations;
}

} // namespace

std::vector<Decode> decodeSignal(const IrSignal& signal)
{
    return decodeCapture(captureOf(signal), signal.carrierOr(kUnstatedCarrierHz)).decodes;
}

CaptureDecodes decodeSignalInFull(const IrSignal& signal, bool all)
{
    return decodeCapture(captureOf(signal), signal.carrierOr(kUnstatedCarrierHz), {}, tableIndex(),
                         {all, true});
}

std::vector<Decode> decodeSignalAmong(const IrSignal& signal,
                                      std::span<const std::string_view> protocols)
{
    if (protocols.empty())
        return {};
    return decodeCapture(captureOf(signal), signal.carrierOr(kUnstatedCarrierHz), protocols)
        .decodes;
}

std::vector<Decode> decodeSignalIn(std::span<const protocols::TableEntry> table,
                                   const IrSignal& signal)
{
    const TableIndex index(table);
    return decodeCapture(captureOf(signal), signal.carrierOr(kUnstatedCarrierHz), {}, index)
        .decodes;
}

std::string decodesText(const std::vector<Decode>& decodes)
{
    if (decodes.empty())
        return "no known protocol";
    std::string text;
    for (const Decode& decode : decodes)
        text += (text.empty() ? "" : "; ") + decode.text();
    return text;
}

std::string decodeText(std::span<const std::uint8_t> block)
{
    return decodesText(decodeBlock(block));
}

} // namespace tavrel
