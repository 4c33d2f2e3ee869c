// The slack of real learns: timings off by a fifth, repeats missing, extra or cut short by
// the block's end; what must not pass for a protocol: a cut frame; and which protocol a frame
// is when two read it: the one whose timing lies closest.
#include "TestCodes.h"
#include "protocols/Decode.h"
#include "protocols/Render.h"
#include "protocols/Table.h"
#include "signal/ProntoConverter.h"

#include <gtest/gtest.h>

#include <array>
#include <map>

namespace tavrel {
namespace {

// A pulse-distance frame as NEC and JVC send one: a lead-in, the bytes least significant bit
// first, each bit a pulse of one unit and a space of one (0) or three (1), a closing pulse;
// then its gap.
Durations lsbFrame(std::uint32_t leadPulse, std::uint32_t leadSpace, double unit,
                   const std::vector<std::uint32_t>& bytes)
{
    auto units = [unit](int n) { return static_cast<std::uint32_t>(n * unit); };
    Durations out = {leadPulse, leadSpace};
    for (std::uint32_t byte : bytes)
        for (int bit = 0; bit < 8; ++bit) {
            out.push_back(units(1));
            out.push_back(units((byte >> bit) & 1 ? 3 : 1));
        }
    out.push_back(units(1));
    out.push_back(40000);
    return out;
}

// One NEC-style frame of four bytes (D, S, F and ~F) at `scale` times the nominal timing,
// and its gap.
Durations necFrame(std::array<std::uint32_t, 4> bytes, double scale, bool extended = false)
{
    auto at = [scale](double micros) { return static_cast<std::uint32_t>(micros * scale); };
    return lsbFrame(at(extended ? 4512 : 9024), at(4512), 564 * scale,
                    {bytes.begin(), bytes.end()});
}

Durations operator+(Durations a, const Durations& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const Durations kDitto = {9024, 2256, 564, 96000};

TEST(DecodeSlack, repeatsTimingAndCutsAsLearnsHaveThem)
{
    struct Case {
        const char* what;
        Durations durations;
        std::string decode;
    };
    const Durations frame = necFrame({4, 251, 8, 247}, 1.0);
    Durations cut = frame + necFrame({4, 251, 8, 247}, 1.0);
    cut.resize(frame.size() + 20); // the block ended inside the second frame
    const std::vector<Case> cases = {
        {"one frame", frame, "NEC1  D=4  F=8"},
        {"with dittos", frame + kDitto + kDitto, "NEC1  D=4  F=8"},
        {"whole frames repeated", frame + frame, "NEC2  D=4  F=8"},
        {"extended, repeated",
         necFrame({7, 7, 2, 253}, 1.0, true) + necFrame({7, 7, 2, 253}, 1.0, true),
         "NECx2  D=7  S=7  F=2"},
        {"20 % slow", necFrame({4, 251, 8, 247}, 1.2), "NEC1  D=4  F=8"},
        {"3 % fast", necFrame({4, 251, 8, 247}, 0.97) + kDitto, "NEC1  D=4  F=8"},
        // Nearer JVC's timing (8400/4200 at 525 us) than NEC's, but only NEC takes 32 bits.
        {"20 % fast", necFrame({4, 251, 8, 247}, 0.8) + kDitto, "NEC1  D=4  F=8"},
        // Without the gap nothing shows the frame ended: it may be a longer one cut short.
        {"lead-out cut by the block's end", Durations(frame.begin(), frame.end() - 1), ""},
        {"second frame cut short", cut, "NEC1  D=4  F=8"},
        {"S shown when it is not 255 - D", necFrame({4, 5, 8, 247}, 1.0), "NEC1  D=4  S=5  F=8"},
        {"40 % slow", necFrame({4, 251, 8, 247}, 1.4), ""},
        // Its ~F is then F's complement with its last bit flipped: NEC1-y1.
        {"F and ~F disagree",
         [] {
             Durations d = necFrame({4, 251, 8, 247}, 1.0);
             d[2 + 2 * 31 + 1] = 564; // last bit of ~F flipped
             return d;
         }(),
         "NEC1-y1  D=4  S=251  F=8"},
        {"a bit missing",
         [] {
             Durations d = necFrame({4, 251, 8, 247}, 1.0);
             d.erase(d.begin() + 10, d.begin() + 12);
             return d;
         }(),
         ""},
        // Two different NEC frames are Pioneer-Mix's frame pair (without a carrier to say
        // they are not on its 40 kHz).
        {"two different codes", frame + necFrame({5, 250, 9, 246}, 1.0),
         "Pioneer-Mix  D0=4  F0=8  D=5  F=9"},
        {"nothing", {}, ""},
        {"a lone pulse", {560}, ""},
    };
    for (const Case& c : cases) {
        const std::vector<Decode> decodes = decodeDurations(c.durations);
        EXPECT_EQ(decodes.empty() ? std::string() : decodes[0].text(), c.decode) << c.what;
        EXPECT_LE(decodes.size(), 1u) << c.what;
    }
}

// Frames of each protocol sent at its own timing and at the timing of the protocol whose lead-in
// overlaps: NEC's 9024/4512 at 564 us and JVC's 8400/4200 at 525 lie 7 % apart, NECx's
// 4512/4512 and RCA's 3680/3680 at 460 20 %. Each one's tolerances take the other's lead-in,
// but only one reads the frame's bits, so the frame is that protocol's; a cut frame is no
// protocol's.
TEST(DecodeSlack, aFrameIsTheProtocolsThatReadsIt)
{
    struct Case {
        const char* what;
        Durations durations;
        std::string decode;
    };
    // RCA's frame: D:4, F:8, ~D:4, ~F:8 most significant bit first, as spaces of 2 and 4
    // units, at `unit` with a lead-in of 8, -8.
    auto rcaFrame = [](double unit) {
        auto units = [unit](int n) { return static_cast<std::uint32_t>(n * unit); };
        Durations out = {units(8), units(8)};
        for (int bit = 23; bit >= 0; --bit) {
            out.push_back(units(1));
            out.push_back(units((0x5A3A5C >> bit) & 1 ? 4 : 2)); // D=5, F=163
        }
        out.push_back(units(1));
        out.push_back(40000);
        return out;
    };
    const std::vector<Case> cases = {
        {"NEC's timing, NEC's 32 bits", lsbFrame(9000, 4500, 564, {4, 251, 8, 247}),
         "NEC1  D=4  F=8"},
        {"NEC's timing, JVC's 16 bits", lsbFrame(9000, 4500, 564, {4, 251}), "JVC  D=4  F=251"},
        {"JVC's timing, JVC's 16 bits", lsbFrame(8400, 4200, 525, {4, 251}), "JVC  D=4  F=251"},
        {"JVC's timing, NEC's 32 bits", lsbFrame(8400, 4200, 525, {4, 251, 8, 247}),
         "NEC1  D=4  F=8"},
        {"NECx's timing", necFrame({7, 7, 2, 253}, 1.0, true), "NECx1  D=7  S=7  F=2"},
        {"NECx's frame at RCA's timing", necFrame({7, 7, 2, 253}, 0.8, true),
         "NECx1  D=7  S=7  F=2"},
        {"RCA's timing", rcaFrame(460), "RCA  D=5  F=163"},
        {"RCA's frame at NECx's timing", rcaFrame(564), "RCA  D=5  F=163"},
        {"JVC's 16 bits at NEC's timing, cut before its gap",
         [] {
             Durations d = lsbFrame(9000, 4500, 564, {4, 251});
             d.pop_back();
             return d;
         }(),
         ""},
    };
    for (const Case& c : cases) {
        const std::vector<Decode> decodes = decodeDurations(c.durations);
        EXPECT_EQ(decodes.empty() ? std::string() : decodes[0].text(), c.decode) << c.what;
        EXPECT_LE(decodes.size(), 1u) << c.what;
    }
    // The first 200 characters of an NEC code hold its lead-in and 17 bits, 5 fewer end on
    // the 17th bit's pulse: either reads as a JVC frame (16 bits, a closing pulse) that runs
    // into the block's end, so as nothing.
    const std::string_view nec = test::kNecCode;
    const std::vector<std::pair<std::size_t, std::string>> pastes = {
        {200, "no known protocol"},
        {195, "no known protocol"},
        {nec.size(), "NEC1  D=4  F=2"},
    };
    for (const auto& [length, decode] : pastes)
        EXPECT_EQ(decodeText(*convertPronto(nec.substr(0, length))), decode) << length;
}

// Where two protocols of a table both read a frame, the one whose rendering lies closest to it
// names it, and the first in the table of two as close; a protocol that does not read the frame
// (its bits, its closing pulse, its gap) is not in the choice. Shown with tables made here of
// protocols that read any frame of a lead-in and two bits, at NEC's timing (9024/4512, 564 us)
// and at JVC's (8400/4200, 525 us).
TEST(DecodeSlack, ofTheProtocolsThatReadAFrameTheClosestTimingWins)
{
    const std::map<std::string, std::string> notations = {
        {"NEC-like", "{38k,564}<1,-1|1,-3>(16,-8,D:2,1,-40m)[D:0..3]"},
        {"JVC-like", "{38k,525}<1,-1|1,-3>(16,-8,D:2,1,-40m)[D:0..3]"},
        {"NEC-twin", "{38k,564}<1,-1|1,-3>(16,-8,D:2,1,-40m)[D:0..3]"},
        // Bits alone: a lead-in is no bit of it.
        {"No-lead-in", "{38k,564}<1,-1|1,-3>(D:4,1,-40m)[D:0..15]"},
        // NEC's and JVC's lead-ins, but three bits: it reads no frame of two.
        {"Refuses", "{38k,564}<1,-1|1,-3>(16,-8,D:3,1,-40m,(14,-7,D:3,1,-40m)*)[D:0..7]"},
        // Four bits: a frame of two that runs into the capture's end may be its start.
        {"Longer", "{38k,564}<1,-1|1,-3>(16,-8,D:4,1,-40m)[D:0..15]"},
    };
    // A table of `names` in that order.
    const auto table = [&](const std::vector<const char*>& names) {
        std::string text;
        for (const char* name : names)
            text += std::string("[") + name + "]\nirp = " + notations.at(name) + "\n";
        const protocols::TableFile files[] = {{"test.irp", text}};
        protocols::TableRead read = protocols::readTable(files);
        EXPECT_TRUE(read.errors.empty()) << (read.errors.empty() ? "" : read.errors[0]);
        return std::move(read.entries);
    };
    // A lead-in, a 0 and a 1 (one unit's space, three units'), the closing pulse and its gap.
    const auto frame = [](std::uint32_t leadPulse, std::uint32_t leadSpace, std::uint32_t unit,
                          bool whole = true) {
        IrSignal signal;
        signal.intro = {leadPulse, leadSpace, unit, unit, unit, 3 * unit, unit};
        if (whole)
            signal.intro.push_back(40000);
        return signal;
    };
    struct Case {
        const char* what;
        IrSignal frame;
        std::vector<const char*> table;
        const char* wins; // nullptr: none
    };
    const std::vector<Case> cases = {
        {"NEC's timing", frame(9000, 4500, 564), {"JVC-like", "NEC-like"}, "NEC-like"},
        {"JVC's timing", frame(8400, 4200, 525), {"NEC-like", "JVC-like"}, "JVC-like"},
        // 4 % fast, its lead-in and unit together lie nearer JVC's timing; 3 % fast, NEC's.
        {"NEC's timing 4 % fast", frame(8663, 4332, 541), {"NEC-like", "JVC-like"}, "JVC-like"},
        {"NEC's timing 3 % fast", frame(8753, 4377, 547), {"NEC-like", "JVC-like"}, "NEC-like"},
        // JVC's lead-in, NEC's unit: each duration counts, and five of seven are NEC's.
        {"the lead-in and the bits add up",
         frame(8400, 4200, 564),
         {"NEC-like", "JVC-like"},
         "NEC-like"},
        {"a tie goes to the first listed",
         frame(9000, 4500, 564),
         {"NEC-like", "NEC-twin"},
         "NEC-like"},
        {"a tie, listed the other way",
         frame(9000, 4500, 564),
         {"NEC-twin", "NEC-like"},
         "NEC-twin"},
        {"the closest timing does not read it",
         frame(9024, 4512, 564),
         {"Refuses", "JVC-like"},
         "JVC-like"},
        {"one reads it", frame(9000, 4500, 564), {"JVC-like"}, "JVC-like"},
        {"a protocol whose timing takes the frame, not one that cannot",
         frame(9000, 4500, 564),
         {"No-lead-in", "JVC-like"},
         "JVC-like"},
        {"no timing takes it", frame(2000, 2000, 300), {"No-lead-in", "NEC-like"}, nullptr},
        {"none reads it", frame(9000, 4500, 564), {"Refuses"}, nullptr},
        // Without its gap a frame may have been cut short: it is read whole where no protocol
        // of the table sends more after it, and not at all where one does.
        {"a frame without its gap",
         frame(9000, 4500, 564, false),
         {"NEC-like", "JVC-like"},
         "NEC-like"},
        {"a cut frame", frame(9000, 4500, 564, false), {"NEC-like", "JVC-like", "Longer"}, nullptr},
        {"a cut frame, the longer protocol first",
         frame(9000, 4500, 564, false),
         {"Longer", "NEC-like"},
         nullptr},
    };
    for (const Case& c : cases) {
        const std::vector<protocols::TableEntry> entries = table(c.table);
        const std::vector<Decode> decodes = decodeSignalIn(entries, c.frame);
        EXPECT_LE(decodes.size(), 1u) << c.what;
        EXPECT_EQ(decodes.empty() ? std::string("none") : decodes[0].protocol,
                  c.wins == nullptr ? std::string("none") : std::string(c.wins))
            << c.what;
    }
}

// Biphase half bits of two lengths: a receiver lengthens pulses and shortens spaces, and
// LIRC sends a remote's measured half bits (496 and 401 us for a real MCE remote) several
// times over for a run of two or three. Each length is measured from the frame; a frame whose
// pulses or spaces are off by more than a third, or both by more than a tenth, is no code.
TEST(DecodeSlack, biphaseHalfBitsOfTwoLengths)
{
    const auto frame = [](const char* protocol, std::vector<RenderParam> params, double pulses,
                          double spaces) {
        const RenderResult rendered = renderCode(protocol, params);
        Durations out = rendered.code->intro;
        for (std::size_t i = 0; i + 1 < out.size(); ++i)
            out[i] = static_cast<std::uint32_t>(out[i] * (i % 2 == 0 ? pulses : spaces));
        return out;
    };
    const std::vector<RenderParam> mce = {{"D", 4}, {"S", 15}, {"F", 12}};
    const std::vector<RenderParam> rc5 = {{"D", 20}, {"F", 2}};
    struct Case {
        const char* what;
        Durations durations;
        std::string decode;
    };
    const std::vector<Case> cases = {
        // 496/401 us as a library record holds them: 520/440, 1000/840, 1520.
        {"MCE, pulses 17 % long", frame("MCE", mce, 520.0 / 444, 420.0 / 444),
         "MCE  D=4  S=15  F=12  T=0"},
        {"MCE, spaces 17 % long", frame("MCE", mce, 0.95, 1.17), "MCE  D=4  S=15  F=12  T=0"},
        {"RC5, pulses 12 % long", frame("RC5", rc5, 1.12, 0.92), "RC5  D=20  F=2  T=0"},
        {"MCE, pulses 40 % long", frame("MCE", mce, 1.4, 0.9), ""},
        {"MCE, both 35 % long", frame("MCE", mce, 1.35, 1.35), ""},
        // A frame slow by a quarter throughout is within every duration's tolerance.
        {"MCE, both 25 % long", frame("MCE", mce, 1.25, 1.25), "MCE  D=4  S=15  F=12  T=0"},
    };
    for (const Case& c : cases) {
        const std::vector<Decode> decodes = decodeDurations(c.durations);
        EXPECT_EQ(decodes.empty() ? std::string() : decodes[0].text(), c.decode) << c.what;
    }
}

} // namespace
} // namespace tavrel
