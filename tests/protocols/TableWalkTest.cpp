// Every protocol of the table walked as a user meets it: rendered by name with numbers over its
// parameters' ranges (all of them where there are few, else a sample of a fixed seed) and
// decoded back by the whole decoder, among every other protocol of the table, to the same
// protocol and numbers; and every frame with one bit of it flipped (a bit of a field, or of a
// check field or definition that depends on it) is never read as the code it was made from.
#include "protocols/Decode.h"
#include "protocols/Render.h"
#include "protocols/Table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace tavrel::protocols {
namespace {

using irp::ParameterSpec;
using irp::Values;

// The walk takes a quarter of a second (some fifteen under the sanitizers), so it is the same
// in every build: the lists below hold for these samples.
constexpr int kSamples = 24;
constexpr std::uint64_t kWholeSpace = 256;

std::string text(const Values& values)
{
    std::string out;
    for (const auto& [name, value] : values)
        out += " " + name + "=" + std::to_string(value);
    return out;
}

// The largest value a parameter is given here: the renderer takes 32-bit numbers.
std::int64_t maxOf(const ParameterSpec& spec)
{
    return std::min<std::int64_t>(spec.max, std::numeric_limits<std::uint32_t>::max());
}

// The parameter sets a protocol is walked over: every one where its space holds at most
// kWholeSpace, else its least and greatest and then values drawn at random; a parameter with
// a default is left out in every third drawn set.
std::vector<Values> walked(const irp::Protocol& protocol, std::mt19937& random)
{
    const auto params = protocol.parameters();
    std::uint64_t space = 1;
    for (const ParameterSpec& spec : params) {
        space *= static_cast<std::uint64_t>(maxOf(spec) - spec.min + 1);
        if (space > kWholeSpace)
            break;
    }
    std::vector<Values> out;
    if (space <= kWholeSpace) {
        for (std::uint64_t n = 0; n < space; ++n) {
            Values values;
            std::uint64_t rest = n;
            for (const ParameterSpec& spec : params) {
                const auto count = static_cast<std::uint64_t>(maxOf(spec) - spec.min + 1);
                values.emplace_back(spec.name, spec.min + static_cast<std::int64_t>(rest % count));
                rest /= count;
            }
            out.push_back(std::move(values));
        }
        return out;
    }
    for (int k = 0; k < kSamples; ++k) {
        Values values;
        for (const ParameterSpec& spec : params) {
            if (spec.hasDefault && k % 3 == 2)
                continue;
            std::uniform_int_distribution<std::int64_t> any(spec.min, maxOf(spec));
            values.emplace_back(spec.name, k == 0 ? spec.min : k == 1 ? maxOf(spec) : any(random));
        }
        out.push_back(std::move(values));
    }
    return out;
}

// Every parameter's value where `given` holds some: the given ones, the rest their defaults.
Values completed(const irp::Protocol& protocol, const Values& given)
{
    Values out;
    for (const ParameterSpec& spec : protocol.parameters()) {
        const auto mine = std::find_if(given.begin(), given.end(),
                                       [&](const irp::Value& v) { return v.first == spec.name; });
        if (mine != given.end())
            out.push_back(*mine);
        else if (const auto value = protocol.defaultValue(spec.name, given))
            out.emplace_back(spec.name, *value);
    }
    return out;
}

std::vector<RenderParam> asParams(const Values& values)
{
    std::vector<RenderParam> out;
    for (const auto& [name, value] : values)
        out.emplace_back(name, static_cast<std::uint32_t>(value));
    return out;
}

// The decode the decoder gives for a code of `entry` with `given`: the entry's name (or the
// one its decodes are named as) and every parameter's value, but those the entry leaves out
// at their default.
Decode expectedDecode(const TableEntry& entry, const Values& given)
{
    const irp::Protocol& protocol = *entry.protocol();
    const Values all = completed(protocol, given);
    Decode decode{entry.decodeAs.empty() ? entry.name : entry.decodeAs, {}};
    for (const auto& [name, value] : all) {
        const bool hidden = std::find(entry.hideDefault.begin(), entry.hideDefault.end(), name) !=
                                entry.hideDefault.end() &&
                            protocol.defaultValue(name, all) == value;
        if (!hidden)
            decode.params.emplace_back(name, static_cast<std::uint32_t>(value));
    }
    return decode;
}

// Whether `over` is preferred over `name` by the table: listed under its `prefer-over`, or
// under that of a protocol it is preferred over, and so on.
bool preferredOver(const TableEntry& over, const std::string& name, int depth = 0)
{
    if (depth > 8)
        return false;
    for (const std::string& beaten : over.preferOver) {
        if (beaten == name)
            return true;
        const TableEntry* next = findTableProtocol(beaten);
        if (next != nullptr && preferredOver(*next, name, depth + 1))
            return true;
    }
    return false;
}

// Whether `decode` renders `signal` itself, on a carrier the decoder does not tell from the
// signal's (within 500 Hz).
bool rendersAs(const Decode& decode, const IrSignal& signal)
{
    const std::vector<RenderParam> params(decode.params.begin(), decode.params.end());
    const RenderResult again = renderCode(decode.protocol, params);
    const auto hz = [](const IrSignal& s) { return static_cast<double>(s.carrierOr(0)); };
    return again.code && again.code->press(1) == signal.press(1) &&
           std::abs(hz(*again.code) - hz(signal)) <= 500;
}

// Why a code of `entry` rendered as `signal` rightly decodes as `decode`, another protocol;
// empty where nothing in the table says so. Either the table prefers that protocol over this
// one: it is the more specific reading of the signal (Tivo over each Tivo-unit-N, NEC1-f16
// over NEC-Shirriff-32, RC5-7F over StreamZap); or that protocol with the numbers decoded
// renders this very signal, or the signal of a protocol the table prefers over this one with
// the same numbers: such protocols cannot be told apart, and the table's order names the code
// (Samsung32 is NECx2 with S = D, Proton-40's frame on 40.5 kHz Audiovox's on 40, XMP-1's code
// of no command XMP-2's).
std::string neighbourReason(const TableEntry& entry, const Decode& decode, const IrSignal& signal)
{
    const TableEntry* by = findTableProtocol(decode.protocol);
    if (by == nullptr)
        return {};
    if (preferredOver(*by, entry.name))
        return decode.protocol + " is preferred over " + entry.name;
    if (rendersAs(decode, signal))
        return decode.protocol + " renders the same signal";
    const std::vector<RenderParam> params(decode.params.begin(), decode.params.end());
    const RenderResult mine = renderCode(decode.protocol, params);
    for (const TableEntry& other : protocolTable()) {
        if (&other == by || !preferredOver(other, entry.name))
            continue;
        const RenderResult theirs = renderCode(other.name, params);
        if (mine.code && theirs.code && mine.code->press(1) == theirs.code->press(1) &&
            mine.code->carrierHz == theirs.code->carrierHz)
            return decode.protocol + " renders as " + other.name + ", which is preferred over " +
                   entry.name;
    }
    return {};
}

// A stable seed for each protocol (FNV-1a of its name), so that its samples do not change
// when another protocol is added to the table.
std::uint32_t seedOf(const std::string& name)
{
    std::uint32_t hash = 2166136261u;
    for (const char c : name)
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return hash;
}

// The protocols whose codes the whole decoder does not all give back as rendered, though the
// engine reads each back alone, and why: a signal that states no carrier is taken as sent at
// 38 kHz. (A last frame whose gap is under 4 ms, or that has none, as X10's, Somfy's and
// F12's, is read where no other protocol would send more after it.)
const std::map<std::string, std::string>& notReadBack()
{
    static const std::map<std::string, std::string> list = {
        {"arctech", "it has no carrier, and a signal stating none is taken as 38 kHz: it "
                    "decodes as arctech-38"},
        {"RECS80-0090", "it has no carrier, and a signal stating none is taken as 38 kHz, "
                        "nearer RECS80-0068's 33.3 kHz: it decodes as that"},
    };
    return list;
}

TEST(ProtocolTableWalk, everyProtocolRendersAndDecodesBackByTheWholeTable)
{
    std::size_t neighbours = 0;
    for (const TableEntry& entry : protocolTable()) {
        SCOPED_TRACE(entry.name);
        const irp::Protocol* protocol = entry.protocol();
        ASSERT_NE(protocol, nullptr);
        const auto listed = notReadBack().find(entry.name);
        std::mt19937 random(seedOf(entry.name));
        int wrong = 0;
        int checked = 0;
        for (const Values& values : walked(*protocol, random)) {
            const RenderResult rendered = renderCode(entry.name, asParams(values));
            if (!rendered.code)
                continue; // a set outside a definition's constraint
            ++checked;
            const std::vector<Decode> decodes = decodeSignal(*rendered.code);
            const Decode want = expectedDecode(entry, values);
            if (decodes.size() == 1 && decodes[0] == want)
                continue;
            if (decodes.size() == 1 && decodes[0].protocol != want.protocol &&
                !neighbourReason(entry, decodes[0], *rendered.code).empty()) {
                ++neighbours;
                continue;
            }
            ++wrong;
            if (listed != notReadBack().end()) {
                // The engine reads it back alone: the code is sound, the decoder misses it.
                const auto alone = protocol->decode(*rendered.code);
                EXPECT_NE(std::find(alone.begin(), alone.end(), completed(*protocol, values)),
                          alone.end())
                    << text(values);
            } else if (wrong <= 3) {
                ADD_FAILURE() << text(values) << ": " << decodesText(decodes) << " (want "
                              << want.text() << ")";
            }
        }
        EXPECT_GT(checked, 0);
        if (listed != notReadBack().end()) {
            EXPECT_GT(wrong, 0) << "now read back (" << listed->second << "): take it off the list";
        }
    }
    // Tivo-unit-N, Samsung32, StreamZap, Thomson, the RC6-M forms, XMP's, NEC's -f16 and -rnc ...
    EXPECT_GE(neighbours, 16u * 256u);
}

// --- Flipped bits --------------------------------------------------------------------------

std::string durationsText(const Durations& durations)
{
    std::string out;
    for (const std::uint32_t d : durations)
        out += " " + std::to_string(d);
    return out;
}

// The first frame a code sends: its intro, or for a protocol without one its repeat.
const Durations& firstPart(const IrSignal& signal)
{
    return signal.intro.empty() ? signal.repeat : signal.intro;
}

// One place where two renderings of a frame differ: the durations [from, to) of the one, or
// its chips (units of time, a mark or not) where the two differ in length.
struct Difference {
    std::size_t from = 0;
    std::size_t to = 0;
};

// A frame as chips of `unit` microseconds, true for a mark.
std::vector<bool> chipsOf(const Durations& frame, std::uint32_t unit)
{
    std::vector<bool> chips;
    for (std::size_t i = 0; i < frame.size(); ++i)
        chips.insert(chips.end(), frame[i] / unit, i % 2 == 0);
    return chips;
}

Durations durationsOf(const std::vector<bool>& chips, std::uint32_t unit)
{
    Durations out;
    for (std::size_t i = 0; i < chips.size(); ++i) {
        const bool mark = chips[i];
        if (out.empty() && !mark)
            continue;
        if (out.size() % 2 == (mark ? 0u : 1u))
            out.push_back(unit);
        else
            out.back() += unit;
    }
    if (out.size() % 2 == 1)
        out.push_back(0);
    return out;
}

// Whether a protocol's bits are bi-phase: in its IRP's first bit spec one symbol begins with a
// mark and another with a space (RC5's <1,-1|-1,1>), so a bit's time is fixed and a flipped bit
// moves no duration after it; else (NEC's <1,-1|1,-3>) a bit is told by its space or its mark.
bool biphase(const std::string& irp)
{
    const std::size_t open = irp.find('<');
    const std::size_t close = irp.find('>', open);
    if (open == std::string::npos || close == std::string::npos)
        return false;
    bool mark = false;
    bool space = false;
    std::size_t at = open + 1;
    while (at < close) {
        (irp[at] == '-' ? space : mark) = true;
        at = irp.find('|', at);
        if (at == std::string::npos || at > close)
            break;
        ++at;
    }
    return mark && space;
}

// The frames that are `a` with one of its differences from `b` made, each alone, the gap
// after the frame left as it is (an extent makes it up). For bi-phase bits, where both but
// their gaps are whole numbers of one unit of 50 us or more and as long, each run of units
// that differ; for others, where the two have as many durations, each run of neighbouring
// durations that differ (but a space of 10 ms or more, a gap between frames); else none: the
// two cannot be laid side by side.
std::vector<Durations> eachDifferenceAlone(const Durations& a, const Durations& b, bool halves)
{
    std::vector<Durations> out;
    if (a.size() < 2 || b.size() < 2)
        return out;
    if (!halves) {
        if (a.size() != b.size())
            return out;
        constexpr std::uint32_t kGapMicros = 10000;
        for (std::size_t i = 0; i + 1 < a.size();) {
            const bool gap = i % 2 == 1 && a[i] >= kGapMicros && b[i] >= kGapMicros;
            if (a[i] == b[i] || gap) {
                ++i;
                continue;
            }
            Durations one = a;
            for (; i + 1 < a.size() && a[i] != b[i]; ++i)
                one[i] = b[i];
            out.push_back(std::move(one));
        }
        return out;
    }
    std::uint32_t unit = 0;
    for (const Durations* frame : {&a, &b})
        for (std::size_t i = 0; i + 1 < frame->size(); ++i)
            unit = std::gcd(unit, (*frame)[i]);
    const auto total = [](const Durations& d) {
        return std::accumulate(d.begin(), d.end(), std::uint64_t{0});
    };
    if (unit < 50 || total(a) != total(b) || total(a) / unit > 1000000)
        return out;
    // The frames but their last spaces (which hold a last half bit that is a space) as half
    // bits, the shorter made as long with spaces.
    std::vector<bool> chipsA = chipsOf(Durations(a.begin(), a.end() - 1), unit);
    std::vector<bool> chipsB = chipsOf(Durations(b.begin(), b.end() - 1), unit);
    chipsA.resize(std::max(chipsA.size(), chipsB.size()), false);
    chipsB.resize(chipsA.size(), false);
    // A flipped bi-phase bit swaps its two halves, so a run of neighbouring bits that differ
    // is taken a bit (two half bits, the shortest duration each) at a time.
    const std::uint32_t half = *std::min_element(a.begin(), a.end() - 1) / unit;
    const std::size_t bit = 2 * std::max<std::size_t>(half, 1);
    for (std::size_t i = 0; i < chipsA.size();) {
        if (chipsA[i] == chipsB[i]) {
            ++i;
            continue;
        }
        std::vector<bool> one = chipsA;
        for (const std::size_t from = i;
             i < chipsA.size() && i < from + bit && chipsA[i] != chipsB[i]; ++i)
            one[i] = chipsB[i];
        Durations frame = durationsOf(one, unit);
        frame.back() += static_cast<std::uint32_t>(total(a) - total(frame)); // the same time
        out.push_back(std::move(frame));
    }
    return out;
}

// The protocols a flipped bit of whose frame may still read as the code it was made from, and
// why: where two symbols lie within the tolerance a decode's rendering is compared with, a
// symbol one step off is read as the one it was (XMP's check nibbles hold only against more
// than a step, as DECISIONS.md says).
const std::map<std::string, std::string>& stillReadWhenFlipped()
{
    static const std::string kSixteen = "its sixteen symbols lie 136 us apart, within the "
                                        "tolerance of a decode's comparison";
    static const std::string kSlot = "a mark one 310 us slot off makes a space of four slots "
                                     "one of three (1240 against 930 us), within the tolerance "
                                     "of a decode's comparison";
    static const std::map<std::string, std::string> list = {
        {"XMP", kSixteen},
        {"XMP-1", kSixteen},
        {"XMP-2", kSixteen},
        {"XMPff", kSixteen},
        {"XMPff-1", kSixteen},
        {"XMPff-2", kSixteen},
        {"Velodyne", kSixteen},
        {"Xiaomi", "its four symbols' spaces (2 to 5 units of 290 us) lie 290 us apart, within "
                   "the tolerance of a decode's comparison for the longer three"},
        {"Sejin-1-38", kSlot},
        {"Sejin-1-56", kSlot},
    };
    return list;
}

// For a code of each protocol (at its least values, at drawn ones with each parameter given,
// and with those that have a default left out), each bit of each parameter given is flipped:
// the two frames differ in that bit's place and in every place that depends on it (a
// complement, a check field, a definition, a parameter's default). Each such difference alone
// makes a frame that is neither code: its data of the one and its check of the other. No
// decode of it, by the protocol itself, is either code.
// The protocols whose renderings of two codes cannot be laid side by side, so their flips
// are not tried here, and why.
const std::map<std::string, std::string>& notLaidSideBySide()
{
    static const std::map<std::string, std::string> list = {
        {"Solidtek16", "its lead-in's 590 us space and its 624 and 468 us half bits share no "
                       "unit of 50 us or more"},
    };
    return list;
}

TEST(ProtocolTableWalk, aFrameWithOneDependentBitFlippedIsNeitherCode)
{
    std::size_t frames = 0;
    std::set<std::string> checked;   // protocols with a bit that something depends on
    std::set<std::string> unaligned; // protocols none of whose flips could be laid side by side
    for (const TableEntry& entry : protocolTable()) {
        SCOPED_TRACE(entry.name);
        const irp::Protocol& protocol = *entry.protocol();
        std::mt19937 random(seedOf(entry.name) ^ 1);
        int wrong = 0;
        bool aligned = false;
        const bool halves = biphase(entry.irp);
        for (int k = 0; k < 3; ++k) {
            Values given;
            for (const ParameterSpec& spec : protocol.parameters()) {
                if (spec.hasDefault && k == 2)
                    continue;
                std::uniform_int_distribution<std::int64_t> any(spec.min, maxOf(spec));
                given.emplace_back(spec.name, k == 0 ? spec.min : any(random));
            }
            const irp::RenderOutcome code = protocol.render(given);
            if (!code.signal)
                continue;
            const Values mine = completed(protocol, given);
            IrSignal capture;
            capture.carrierHz = code.signal->carrierHz;
            capture.intro = firstPart(*code.signal);
            const auto decodedAs = [&](const Values& values) {
                const auto readings = protocol.decode(capture);
                return std::find(readings.begin(), readings.end(), values) != readings.end();
            };
            if (!decodedAs(mine))
                continue; // a first frame that is not the code alone (the table's walk reads it)
            const Durations frame = capture.intro;
            for (std::size_t p = 0; p < given.size(); ++p) {
                const ParameterSpec& spec =
                    *std::find_if(protocol.parameters().begin(), protocol.parameters().end(),
                                  [&](const ParameterSpec& s) { return s.name == given[p].first; });
                for (int bit = 0; bit < 48 && (std::int64_t{1} << bit) <= spec.max; ++bit) {
                    Values flipped = given;
                    flipped[p].second ^= std::int64_t{1} << bit;
                    if (flipped[p].second < spec.min || flipped[p].second > spec.max)
                        continue;
                    const irp::RenderOutcome other = protocol.render(flipped);
                    if (!other.signal)
                        continue;
                    const Values theirs = completed(protocol, flipped);
                    const std::vector<Durations> alone =
                        eachDifferenceAlone(frame, firstPart(*other.signal), halves);
                    if (alone.empty())
                        continue;
                    aligned = true;
                    if (alone.size() < 2)
                        continue; // nothing depends on this bit in the first frame
                    checked.insert(entry.name);
                    for (const Durations& one : alone) {
                        ++frames;
                        capture.intro = one;
                        const bool either = decodedAs(mine) || decodedAs(theirs);
                        if (!either)
                            continue;
                        if (stillReadWhenFlipped().count(entry.name) == 0 && wrong < 3)
                            ADD_FAILURE() << text(given) << ": " << given[p].first << " bit " << bit
                                          << ", one of " << alone.size()
                                          << " differences alone, reads as a code it is not:"
                                          << durationsText(one);
                        ++wrong;
                    }
                    capture.intro = frame;
                }
            }
        }
        if (!aligned)
            unaligned.insert(entry.name);
        if (stillReadWhenFlipped().count(entry.name) != 0) {
            EXPECT_GT(wrong, 0) << "no flip reads as the code now: take it off the list";
        }
    }
    std::set<std::string> listed;
    for (const auto& [name, why] : notLaidSideBySide())
        listed.insert(name);
    EXPECT_EQ(unaligned, listed);
    // Most protocols have a check field, a complement or a definition: NEC1's ~F, Denon-K's
    // check byte, RC6-6-32's and MCE's shared bits, G.I.4DTV's Hamming nibble, and so on.
    EXPECT_GE(checked.size(), 120u);
    EXPECT_GE(frames, 5000u);
}

} // namespace
} // namespace tavrel::protocols
