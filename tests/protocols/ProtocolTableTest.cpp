// Every protocol of the table (protocols/table/*.irp, as the program reads it) against the
// IRP engine, beyond the table's own test: a sample of values over each parameter's range, a
// parameter with a default left out at times, renders and decodes to one reading, those
// values; a jittered capture of several frames decodes to them; where the published
// definition gives a code, the durations rendered are the ones worked out by hand from it; a
// flipped check bit gives no decode; and a notation written another way for decoding renders
// as the published one.
#include "HandDurations.h"
#include "protocols/Decode.h"
#include "protocols/Table.h"
#include "protocols/irp/Irp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace tavrel::irp {
namespace {

std::string where(const protocols::TableEntry& entry)
{
    return entry.file + ":" + std::to_string(entry.line) + " [" + entry.name + "]";
}

std::string text(const Values& values)
{
    std::string out;
    for (const auto& [name, value] : values)
        out += " " + name + "=" + std::to_string(value);
    return out;
}

std::vector<Values> samples(const Protocol& protocol, std::mt19937& random, int count);

// A table entry's protocol by its name (the parse test names one that does not parse).
const Protocol& parsedEntry(const std::string& name)
{
    static const Protocol none = std::move(*Protocol::parse("{38k}<1,-1|1,-3>(1,-1)").protocol);
    const protocols::TableEntry* entry = protocols::findTableProtocol(name);
    if (entry == nullptr || entry->protocol() == nullptr) {
        ADD_FAILURE() << "no protocol " << name;
        return none;
    }
    return *entry->protocol();
}

// The bits of `value`, `width` of them, least significant first ("lsb" order).
std::string lsb(std::uint64_t value, int width)
{
    std::string out;
    for (int i = 0; i < width; ++i)
        out += (value >> i & 1) ? '1' : '0';
    return out;
}

using test::bits;
using test::join;

// The protocol names IRDB's rows use (probonopd/irdb, column 2 of codes/*/*/*.csv), each found
// regardless of case; IRDB's "Tivo unit=N" names Tivo with U=N.
TEST(ProtocolTableEntries, theProtocolsIrdbsRowsNameAreInTheTable)
{
    const char* names[] = {
        "NEC",          "NEC1",       "RC5",       "NEC2",          "JVC",        "Sony12",
        "Mitsubishi",   "Aiwa",       "MCE",       "RC6",           "Panasonic",  "NECx2",
        "Denon",        "Sony20",     "Sony15",    "Pioneer",       "RECS80",     "G.I.Cable",
        "Dish_Network", "NECx1",      "Proton",    "DirecTV",       "Denon-K",    "NEC1-y2",
        "Tivo",         "NEC1-y1",    "RCA",       "Panasonic_Old", "Nokia32",    "NEC1-f16",
        "JVC{2}",       "Fujitsu",    "RCA-38",    "Sharp",         "Akai",       "Sharp{1}",
        "nec1",         "XMP-1",      "XMP-2",     "Dgtec",         "NEC1-y3",    "Velleman",
        "Denon{1}",     "Emerson",    "Blaupunkt", "NEC2-f16",      "RCA(Old)",   "Thomson",
        "Kathrein",     "Barco",      "RC5-7F",    "Nokia",         "Replay",     "RC6-6-20",
        "StreamZap",    "JVC-48",     "Apple",     "CanalSat",      "Nokia12",    "Konka",
        "ScAtl-6",      "NRC17",      "PaceMSS",   "48-NEC2",       "Panasonic2", "Jerrold",
        "48-NEC1",      "Logitech",   "denon",     "SharpDVD",      "Zaptor-56",  "Samsung36",
        "Dishplayer",   "Teac-K",     "nec",       "F12",           "G.I.4DTV",   "Lumagen",
        "Bose",         "XMP",        "Denon{2}",  "NEC1-rnc",      "Sharp{2}",   "Thomson7",
        "Samsung20",    "GXB",        "NRC16",     "Zenith",        "Grundig16",  "Grundig16-30",
        "Sejin-1-38",   "Sejin-1-56",
    };
    for (const char* name : names)
        EXPECT_NE(protocols::findTableProtocol(name), nullptr) << name;
}

// Durations worked out by hand from the published definitions, check fields included.
TEST(ProtocolTableEntries, publishedDefinitionsGiveTheDurationsWorkedOutByHand)
{
    struct Case {
        const char* name;
        Values values;
        std::uint32_t carrier;
        Durations intro, repeat;
    };
    // Mitsubishi D=1 F=2: 300 us marks, spaces of 3 and 7 units, no lead-in.
    const Durations mitsubishi = join({bits(lsb(1, 8) + lsb(2, 8), 300, 900, 2100), {300, 24000}});
    // Aiwa D=0x12 S=3 F=0x45: D, S and their complements, F and its complement; a ditto.
    const Durations aiwa = join(
        {{8800, 4400},
         bits(lsb(0x12, 8) + lsb(3, 5) + lsb(0xED, 8) + lsb(28, 5) + lsb(0x45, 8) + lsb(0xBA, 8),
              550, 550, 1650),
         {550, 23100}});
    // G.I.Cable D=1 F=0x12: C = -(1 + 2 + 1) = -4, whose low nibble is 12.
    const Durations giCable = join(
        {{8820, 4410}, bits(lsb(0x12, 8) + lsb(1, 4) + lsb(12, 4), 490, 2205, 4410), {490, 41160}});
    // DirecTV D=5 F=0x96: C = 7*2 + 5*1 + 3*1 + 2 = 24, nibble 8; two bits a symbol, most
    // significant first: 01 01, 10 01 01 10, 10 00; the first frame's lead-in mark doubled.
    Durations directvBody;
    for (const int symbol : {1, 1, 2, 1, 1, 2, 2, 0}) {
        directvBody.push_back(symbol >= 2 ? 1200 : 600);
        directvBody.push_back(symbol % 2 == 1 ? 1200 : 600);
    }
    const Durations directvIntro = join({{6000, 1200}, directvBody, {600, 30000}});
    const Durations directvRepeat = join({{3000, 1200}, directvBody, {600, 30000}});
    // Denon-K D=1 S=2 F=0x123: bytes 54 32 10 32 12 and the check (0x10^2^0x30^0x12) = 0x30.
    std::string denonBits;
    for (const int byte : {0x54, 0x32, 0x10, 0x32, 0x12, 0x30})
        denonBits += lsb(static_cast<std::uint64_t>(byte), 8);
    const Durations denonK = join({{3456, 1728}, bits(denonBits, 432, 432, 1296), {432, 74736}});
    // Proton D=0x81 F=0x0F: D, a mark and a 4 ms space, F; frames of 63 ms.
    Durations proton = join({{8000, 4000},
                             bits(lsb(0x81, 8), 500, 500, 1500),
                             {500, 4000},
                             bits(lsb(0x0F, 8), 500, 500, 1500),
                             {500}});
    std::uint32_t protonTime = 0;
    for (const std::uint32_t d : proton)
        protonTime += d;
    proton.push_back(63000 - protonTime);

    // XMP D=0x1A S=0 F=0x0F00 (OEM 0x44 by default): the nibbles 0E0F441A and 01000F00 in the
    // first frame (T=0), 0E0F441A and 09800F00 in the repeats (T=8), the code the XMP
    // documentation gives; a nibble n is 210 us and 760 + 136 n us.
    const auto xmp = [](const char* half1, const char* half2) {
        Durations out;
        for (const char* half : {half1, half2}) {
            for (const char* c = half; *c != 0; ++c) {
                const std::uint32_t n =
                    static_cast<std::uint32_t>(*c <= '9' ? *c - '0' : *c - 'A' + 10);
                out.push_back(210);
                out.push_back(760 + 136 * n);
            }
            out.push_back(210);
            out.push_back(half == half1 ? 13800 : 80400);
        }
        return out;
    };

    // Mitsubishi-K D=1 S=2 F=3: vendor bytes 35 and 203, their parity 6, and the check nibble
    // 15 - (2 + 0 + 3 + 0) = 10.
    const Durations mitsubishiK = join(
        {{3456, 1728},
         bits(lsb(35, 8) + lsb(203, 8) + lsb(6, 4) + lsb(1, 8) + lsb(2, 8) + lsb(3, 8) + lsb(10, 4),
              432, 432, 1296),
         {432, 43200}});

    // Grundig16: T's one bit, F's eight and D's seven, most significant first, are one run cut
    // into two-bit symbols: a space, then a mark, in units of 578 us.
    const auto grundig = [](std::initializer_list<int> symbols) {
        const std::vector<std::vector<std::uint32_t>> units = {
            {4, 2}, {3, 1, 1, 1}, {2, 1, 2, 1}, {1, 1, 3, 1}};
        Durations out = {806, 2960, 1346};
        for (const int symbol : symbols)
            for (const std::uint32_t u : units[static_cast<std::size_t>(symbol)])
                out.push_back(578 * u);
        out.push_back(57800);
        return out;
    };
    // T=1 F=21 D=127: 1 00010101 1111111 is 10 00 10 10 11 11 11 11.
    const Durations grundig127 = grundig({2, 0, 2, 2, 3, 3, 3, 3});
    // T=0 F=239 D=93: 0 11101111 1011101 is 01 11 01 11 11 01 11 01.
    const Durations grundig93 = grundig({1, 3, 1, 3, 3, 1, 3, 1});
    // Zenith D=5 S=1 F=14: S's symbol 1 (1,-10), then F's five bits 01110 from the top, each
    // as two symbols: a zero 1,-1,1,-8 then 1,-10, a one the other way round; 90 ms after.
    const Durations zero = {520, 520, 520, 4160, 520, 5200};
    const Durations one = {520, 5200, 520, 520, 520, 4160};
    Durations zenith = join({{520, 5200}, zero, one, one, one, zero});
    zenith.back() += 90000;

    // arctech-38 D=3 S=16 F=1: D-1 = 2 and S-1 = 15, four bits each least significant first,
    // each bit two symbols (a zero 0 0, a one 0 1); then 40 in seven bits, F, a 0 and 10.2 ms.
    // A symbol 0 is a 388 us mark and three times that space, 1 the other way round.
    Durations arctech;
    const auto symbol = [&](int bit) {
        arctech.push_back(bit != 0 ? 1164 : 388);
        arctech.push_back(bit != 0 ? 388 : 1164);
    };
    for (const int bit : {0, 1, 0, 0, 1, 1, 1, 1}) {
        symbol(0);
        symbol(bit);
    }
    for (const int bit : {0, 0, 0, 1, 0, 1, 0, 1, 0})
        symbol(bit);
    arctech.back() += 10200;

    // Sejin-1-38 D=1 S=2 F=3: 310 us slots, a mark in one slot of four for each two bits (00
    // the first slot, 11 the last): the 3-slot lead mark, the symbol 3, then D, T and S, F, E
    // and C = 1 + 2 + 3 = 6, each byte four symbols; 77 ms after. The last frame sets T, its
    // second byte 1000 0010, and C = 6 + 8 = 14.
    const auto sejin = [](const std::string& symbols) {
        std::string slots = "111";
        for (const char pair : symbols)
            slots +=
                std::string("1000010000100001").substr(4 * static_cast<std::size_t>(pair - '0'), 4);
        Durations out;
        for (std::size_t i = 0; i < slots.size();) {
            std::size_t j = i;
            while (j < slots.size() && slots[j] == slots[i])
                ++j;
            out.push_back(static_cast<std::uint32_t>(310 * (j - i)));
            i = j;
        }
        out.back() += 77000;
        return out;
    };
    //                                    3   D=1  T,S=2 F=3  E C=6
    const Durations sejinFrame = sejin("3"
                                       "0001"
                                       "0002"
                                       "0003"
                                       "00"
                                       "12");
    const Durations sejinLast = sejin("3"
                                      "0001"
                                      "2002"
                                      "0003"
                                      "00"
                                      "32");

    const std::vector<Case> cases{
        {"arctech-38", {{"D", 3}, {"S", 16}, {"F", 1}}, 38000, {}, arctech},
        {"Grundig16", {{"D", 127}, {"F", 21}, {"T", 1}}, 35700, grundig127, grundig127},
        {"Grundig16", {{"D", 93}, {"F", 239}}, 35700, grundig93, grundig93},
        {"Grundig16-30", {{"D", 93}, {"F", 239}}, 30300, grundig93, grundig93},
        {"Zenith", {{"D", 5}, {"S", 1}, {"F", 14}}, 40000, zenith, zenith},
        {"Mitsubishi-K", {{"D", 1}, {"S", 2}, {"F", 3}}, 37000, mitsubishiK, mitsubishiK},
        {"XMP",
         {{"D", 0x1A}, {"S", 0}, {"F", 0x0F00}},
         38000,
         xmp("0E0F441A", "01000F00"),
         xmp("0E0F441A", "09800F00")},
        {"Mitsubishi", {{"D", 1}, {"F", 2}}, 32600, mitsubishi, mitsubishi},
        {"Aiwa", {{"D", 0x12}, {"S", 3}, {"F", 0x45}}, 38000, aiwa, {8800, 4400, 550, 90750}},
        {"G.I.Cable", {{"D", 1}, {"F", 0x12}}, 38700, giCable, {8820, 2205, 490, 87220}},
        {"DirecTV", {{"D", 5}, {"F", 0x96}}, 38000, directvIntro, directvRepeat},
        {"Denon-K", {{"D", 1}, {"S", 2}, {"F", 0x123}}, 37000, denonK, denonK},
        {"Proton", {{"D", 0x81}, {"F", 0x0F}}, 38000, proton, proton},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RenderOutcome outcome = parsedEntry(c.name).render(c.values);
        ASSERT_TRUE(outcome.signal) << outcome.error;
        EXPECT_EQ(outcome.signal->carrierHz, c.carrier);
        EXPECT_EQ(outcome.signal->intro, c.intro);
        EXPECT_EQ(outcome.signal->repeat, c.repeat);
        EXPECT_TRUE(outcome.signal->ending.empty());
    }
    // Sejin sends its last frame with T set: the ending.
    const RenderOutcome sejin38 =
        parsedEntry("Sejin-1-38").render(Values{{"D", 1}, {"S", 2}, {"F", 3}});
    ASSERT_TRUE(sejin38.signal) << sejin38.error;
    EXPECT_EQ(sejin38.signal->carrierHz, 38800u);
    EXPECT_EQ(sejin38.signal->intro, sejinFrame);
    EXPECT_EQ(sejin38.signal->repeat, sejinFrame);
    EXPECT_EQ(sejin38.signal->ending, sejinLast);
}

// A check bit flipped gives no decode: in the first frame, the space of one bit of a check
// field (a complement, a check nibble or byte, a parity bit) is made the other bit's space.
TEST(ProtocolTableEntries, aFlippedCheckBitGivesNoDecode)
{
    struct Case {
        const char* name;
        Values values;
        std::size_t index;       // the space's place in the intro
        std::uint32_t zero, one; // the two spaces a bit has there
    };
    // The space of bit k after a lead-in of two durations is at 2 + 2k + 1.
    const auto bit = [](std::size_t k) { return 3 + 2 * k; };
    const std::vector<Case> cases{
        {"Aiwa", {{"D", 0x12}, {"S", 3}, {"F", 0x45}}, bit(13), 550, 1650},  // ~D
        {"G.I.Cable", {{"D", 1}, {"F", 0x12}}, bit(12), 2205, 4410},         // C
        {"G.I.4DTV", {{"D", 2}, {"F", 0x21}}, bit(8), 992, 2976},            // C
        {"Denon-K", {{"D", 1}, {"S", 2}, {"F", 0x123}}, bit(40), 432, 1296}, // check byte
        {"JVC-48", {{"D", 7}, {"S", 9}, {"F", 11}}, bit(40), 432, 1296},     // check byte
        {"Mitsubishi-K", {{"D", 1}, {"S", 2}, {"F", 3}}, bit(44), 432, 1296},
        {"Teac-K", {{"D", 3}, {"S", 4}, {"F", 5}}, bit(40), 432, 1296},
        {"SharpDVD", {{"D", 3}, {"S", 4}, {"F", 5}}, bit(44), 400, 1200},
        {"NEC1-y1", {{"D", 4}, {"F", 8}}, bit(24), 564, 1692},
        {"NEC1-y2", {{"D", 4}, {"F", 8}}, bit(24), 564, 1692},
        {"NEC1-y3", {{"D", 4}, {"F", 8}}, bit(24), 564, 1692},
        {"NEC1-rnc", {{"D", 4}, {"F", 8}}, bit(24), 564, 1692},
        {"48-NEC1", {{"D", 4}, {"F", 8}, {"E", 9}}, bit(40), 564, 1692}, // ~E
        {"Apple", {{"F", 17}, {"I", 3}}, bit(16), 564, 1692},            // parity
        {"Dgtec", {{"D", 4}, {"F", 8}}, bit(16), 560, 1680},             // ~F
        {"Kathrein", {{"D", 4}, {"F", 8}}, bit(4), 540, 1620},           // ~D
        {"Logitech", {{"D", 4}, {"F", 8}}, bit(4), 508, 1016},           // ~D
        {"Emerson", {{"D", 4}, {"F", 8}}, bit(12), 872, 2616},           // ~D
        {"Panasonic_Old", {{"D", 4}, {"F", 8}}, bit(11), 833, 2499},     // ~D
        {"Sampo", {{"D", 4}, {"S", 5}, {"F", 8}}, bit(18), 833, 2499},   // ~F
        {"Elan", {{"D", 4}, {"F", 8}}, bit(8), 398, 796},                // ~D
        {"Bose", {{"F", 8}}, bit(8), 500, 1500},                         // ~F
        {"Metz19", {{"D", 4}, {"F", 8}}, bit(4), 954, 1696},             // ~D
        // Lumagen's parity bit C is its fifth, with no lead-in before it.
        {"Lumagen", {{"D", 4}, {"F", 8}}, 9, 2496, 4992},
        // DirecTV D=5 F=0x96: the check nibble 8's first symbol, 10, made 11.
        {"DirecTV", {{"D", 5}, {"F", 0x96}}, 15, 600, 1200},
        // XMP D=0x1A S=0 F=0x0F00: the first check nibble, 14, made 6 (its top bit flipped;
        // a nibble one off lies within the tolerance of the engine's comparison, 136 us away).
        {"XMP", {{"D", 0x1A}, {"S", 0}, {"F", 0x0F00}}, 3, 2664, 1576},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Protocol& protocol = parsedEntry(c.name);
        const RenderOutcome outcome = protocol.render(c.values);
        ASSERT_TRUE(outcome.signal) << outcome.error;
        IrSignal signal = *outcome.signal;
        EXPECT_FALSE(protocol.decode(signal).empty());
        ASSERT_LT(c.index, signal.intro.size());
        std::uint32_t& space = signal.intro[c.index];
        ASSERT_TRUE(space == c.zero || space == c.one) << space;
        space = space == c.zero ? c.one : c.zero;
        EXPECT_TRUE(protocol.decode(signal).empty());
    }
}

// Where the table's notation is not the one published, it renders the same signals: a bit's
// space and the space after it, or a mark and the mark of the frame after it, are written as
// one, which the engine decodes.
TEST(ProtocolTableEntries, notationsRewrittenForDecodingRenderAsThePublishedOnes)
{
    const std::vector<std::pair<std::string, std::string>> published{
        {"Samsung36", "{38k,500}<1,-1|1,-3>(9,-9,D:8,S:8,1,-9,E:4,F:8,-68u,~F:8,1,-118)+"
                      "[D:0..255,S:0..255,F:0..255,E:0..15]"},
        {"RCA-Old",
         "{58k,460,msb}<1,-2|1,-4>(32,(8,-8,D:4,F:8,~D:4,~F:8,2,-16)+)[D:0..15,F:0..255]"},
        {"RCA-38-Old",
         "{38.7k,460,msb}<1,-2|1,-4>(32,(8,-8,D:4,F:8,~D:4,~F:8,2,-16)+)[D:0..15,F:0..255]"},
        {"Revox", "{0k,15}<1,-9|1,-19>(1:1,-10,0:1,D:4,F:6,1:1,-10,1:1,-100m)+"
                  "[D:0..15,F:0..63]"},
    };
    std::mt19937 random(36);
    for (const auto& [name, notation] : published) {
        SCOPED_TRACE(name);
        const Protocol& table = parsedEntry(name);
        const auto theirs = Protocol::parse(notation);
        ASSERT_TRUE(theirs.protocol) << theirs.error.text();
        for (const Values& values : samples(table, random, 20)) {
            const RenderOutcome a = table.render(values);
            const RenderOutcome b = theirs.protocol->render(values);
            ASSERT_TRUE(a.signal && b.signal) << text(values);
            EXPECT_EQ(a.signal->press(2), b.signal->press(2)) << text(values);
        }
    }
}

// Values over each parameter's range: its least and greatest, then at random; a parameter
// with a default is left out in every third sample.
std::vector<Values> samples(const Protocol& protocol, std::mt19937& random, int count)
{
    std::vector<Values> out;
    for (int k = 0; k < count; ++k) {
        Values values;
        // Values a width parameter refuses (Zenith's F with more bits than its D) are drawn
        // again: no code has them.
        for (int again = 0; again < 100; ++again) {
            values.clear();
            for (const ParameterSpec& spec : protocol.parameters()) {
                if (spec.hasDefault && k % 3 == 2)
                    continue;
                std::uniform_int_distribution<std::int64_t> any(spec.min, spec.max);
                values.emplace_back(spec.name, k == 0 ? spec.min : k == 1 ? spec.max : any(random));
            }
            const RenderOutcome outcome = protocol.render(values);
            if (outcome.signal || outcome.error.find("needs more bits than") == std::string::npos)
                break;
        }
        out.push_back(values);
    }
    return out;
}

// The values a signal rendered from `values` decodes to: those given, and for each left out
// the one its default gives, read back from the decode itself.
Values expected(const Protocol& protocol, const Values& given, const Values& decoded)
{
    Values out;
    for (const ParameterSpec& spec : protocol.parameters()) {
        const auto mine = std::find_if(given.begin(), given.end(),
                                       [&](const Value& v) { return v.first == spec.name; });
        if (mine != given.end()) {
            out.push_back(*mine);
            continue;
        }
        const auto theirs = std::find_if(decoded.begin(), decoded.end(),
                                         [&](const Value& v) { return v.first == spec.name; });
        if (theirs != decoded.end())
            out.push_back(*theirs);
    }
    return out;
}

TEST(ProtocolTableEntries, whatEveryProtocolRendersDecodesToTheSameValues)
{
    std::mt19937 random(200);
    for (const protocols::TableEntry& entry : protocols::protocolTable()) {
        SCOPED_TRACE(where(entry));
        if (entry.protocol() == nullptr)
            continue; // the table's own test names it
        const Protocol& protocol = *entry.protocol();
        int wrong = 0;
        for (const Values& values : samples(protocol, random, 40)) {
            const RenderOutcome outcome = protocol.render(values);
            if (!outcome.signal) {
                if (wrong++ < 3)
                    ADD_FAILURE() << "not rendered:" << text(values) << ": " << outcome.error;
                continue;
            }
            const auto decoded = protocol.decode(*outcome.signal);
            const bool back =
                decoded.size() == 1 && decoded[0] == expected(protocol, values, decoded[0]);
            if (!back && wrong++ < 3)
                ADD_FAILURE() << "not decoded back:" << text(values) << " (" << decoded.size()
                              << " decodes" << (decoded.empty() ? "" : ":" + text(decoded[0]))
                              << ")";
        }
        EXPECT_EQ(wrong, 0);
    }
}

// A real row of each protocol IRDB's rows name beyond the core families (probonopd/irdb at
// commit 11aa5eb, codes/*/*/*.csv: the row with the greatest function number), its device,
// subdevice and function as D, S and F (-1: not given): each is a parameter of the protocol,
// within its range, and the code renders and decodes back to them. The rows of five protocols
// lack a parameter the definition needs and has no default for, so they do not render: 48-NEC1
// and 48-NEC2 (E, the fifth byte), Samsung36 (E), Apple (I, the remote's id), Nokia32 and
// Panasonic2 (X).
TEST(ProtocolTableEntries, irdbsRowsRenderAndDecodeBack)
{
    struct Row {
        const char* protocol;
        std::int64_t d, s, f;
    };
    const Row rows[] = {
        {"Aiwa", 96, 1, 227},         {"Akai", 5, -1, 126},          {"Barco", 18, -1, 55},
        {"Blaupunkt", 0, -1, 62},     {"Bose", -1, -1, 121},         {"CanalSat", 26, 0, 81},
        {"Denon-K", 4, 1, 996},       {"Denon{1}", 6, -1, 246},      {"Denon{2}", 8, -1, 188},
        {"Dgtec", 85, -1, 219},       {"DirecTV", 3, -1, 234},       {"Dish_Network", 1, 0, 61},
        {"Dishplayer", 3, 0, 53},     {"Emerson", 44, -1, 61},       {"F12", 3, 1, 195},
        {"Fujitsu", 132, -1, 250},    {"G.I.4DTV", 0, -1, 39},       {"G.I.Cable", 0, -1, 251},
        {"GXB", 10, -1, 138},         {"JVC-48", 34, 48, 149},       {"JVC{2}", 83, -1, 237},
        {"Jerrold", -1, -1, 31},      {"Kathrein", 0, -1, 185},      {"Konka", 32, -1, 199},
        {"Logitech", 11, -1, 252},    {"Lumagen", 2, -1, 71},        {"Mitsubishi", 87, -1, 255},
        {"NEC1-rnc", 238, 135, 224},  {"NEC1-y1", 126, -1, 170},     {"NEC1-y2", 127, 1, 255},
        {"NEC1-y3", 126, -1, 170},    {"NEC2-f16", 210, 30, 80},     {"NRC16", 54, -1, 86},
        {"NRC17", 74, -1, 116},       {"Nokia", 33, 184, 200},       {"Nokia12", 8, -1, 255},
        {"PaceMSS", 1, -1, 31},       {"Panasonic_Old", 27, -1, 63}, {"Proton", 240, -1, 230},
        {"RC5-7F", 11, -1, 112},      {"RC6-6-20", 0, 0, 245},       {"RCA(Old)", 15, -1, 226},
        {"RCA-38(Old)", 15, -1, 226}, {"RECS80", 7, -1, 63},         {"Replay", 230, 4, 84},
        {"Samsung20", 1, 8, 63},      {"ScAtl-6", 26, -1, 38},       {"SharpDVD", 8, 48, 126},
        {"Sharp{1}", 19, -1, 165},    {"Sharp{2}", 1, -1, 1},        {"StreamZap", 63, -1, 63},
        {"Teac-K", 0, 4, 103},        {"Thomson", 11, -1, 62},       {"Thomson7", 8, -1, 8},
        {"Tivo unit=0", 133, 48, 76}, {"Tivo unit=1", 133, 48, 70},  {"Tivo unit=9", 133, 48, 51},
        {"Velleman", 4, -1, 63},      {"XMP", 15, 0, 191},           {"XMP-1", 26, 0, 244},
        {"XMP-2", 15, 0, 47},         {"Zaptor-56", 16, 0, 127},     {"Zenith", 7, 0, 126},
        {"Grundig16", 93, -1, 239},   {"Grundig16-30", 127, -1, 85}, {"Sejin-1-56", 0, 0, 123},
        {"Sejin-1-38", 0, 0, 123}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.protocol);
        const Protocol& protocol = parsedEntry(row.protocol);
        Values values;
        for (const auto& [name, value] : {std::pair{"D", row.d}, {"S", row.s}, {"F", row.f}})
            if (value >= 0)
                values.emplace_back(name, value);
        const RenderOutcome outcome = protocol.render(values);
        ASSERT_TRUE(outcome.signal) << outcome.error;
        const auto decoded = protocol.decode(*outcome.signal);
        ASSERT_EQ(decoded.size(), 1u);
        EXPECT_EQ(decoded[0], expected(protocol, values, decoded[0]));
    }
}

// A capture's durations: the intro, `repeats` repeats and the ending, each moved by up to
// `share` of it and `micros`, and a last space of 0 (the capture stopped there).
IrSignal jittered(const IrSignal& signal, int repeats, double share, int micros,
                  std::mt19937& random)
{
    IrSignal capture;
    capture.carrierHz = signal.carrierHz;
    capture.intro = signal.press(static_cast<std::size_t>(repeats));
    std::uniform_real_distribution<double> byShare(-share, share);
    std::uniform_int_distribution<int> byMicros(-micros, micros);
    for (std::uint32_t& d : capture.intro) {
        const double moved = d * (1 + byShare(random)) + byMicros(random);
        d = static_cast<std::uint32_t>(std::max(1.0, moved));
    }
    capture.intro.back() = 0;
    return capture;
}

// How far a capture of each protocol is moved: 5 % and 20 us, but for
// - XMP's and Velodyne's, 20 us alone: their sixteen spaces lie 136 us apart, so a capture is
//   read only within 68 us of each;
// - PCTV's and Sejin's, 20 us alone: their bits are single marks and spaces that join into
//   runs (PCTV's as long as 24 units, Sejin's 7 slots of 310 us), which a share of the whole
//   moves far enough for a reading to end a run a unit early;
// - Amino's, not at all: a lead-in mark followed by a bit that begins with a mark makes one
//   duration, which a capture that shortens it by a few per cent leaves near enough to the
//   lead-in alone for the engine's reading to take it whole.
std::pair<double, int> jitterOf(const std::string& name)
{
    if (name.rfind("XMP", 0) == 0 || name == "Velodyne" || name == "PCTV" ||
        name.rfind("Sejin", 0) == 0)
        return {0.0, 20};
    if (name.rfind("Amino", 0) == 0)
        return {0.0, 0};
    return {0.05, 20};
}

TEST(ProtocolTableEntries, aJitteredCaptureOfSeveralFramesOfEveryProtocolDecodes)
{
    std::mt19937 random(2027);
    for (const protocols::TableEntry& entry : protocols::protocolTable()) {
        SCOPED_TRACE(where(entry));
        if (entry.protocol() == nullptr)
            continue;
        const Protocol& protocol = *entry.protocol();
        int wrong = 0;
        int k = 0;
        for (const Values& values : samples(protocol, random, 12)) {
            const RenderOutcome outcome = protocol.render(values);
            if (!outcome.signal)
                continue; // the round trip names it
            const auto [share, micros] = jitterOf(entry.name);
            const IrSignal capture = jittered(*outcome.signal, ++k % 3 + 1, share, micros, random);
            const auto decoded = protocol.decode(capture);
            bool back = false;
            for (const Values& one : decoded)
                back = back || one == expected(protocol, values, one);
            if (!back && wrong++ < 3)
                ADD_FAILURE() << "capture not decoded:" << text(values) << " (" << decoded.size()
                              << " decodes)";
        }
        EXPECT_EQ(wrong, 0);
    }
}

// A real Grundig16 capture at 30.479 kHz (a learned Taste1 of a Grundig VCR remote, posted
// with its decode, device 127, function 21, toggle 1, in the hifi-remote.com forum thread
// "Grundig16 question", viewtopic.php?p=82403): its first frame, 17 mark and space pairs,
// decodes as the table's Grundig16-30, the nearer carrier, with those numbers; stated on no
// carrier it is Grundig16. A Zenith code rendered and read back through the whole table is
// Zenith, with F's width found from the signal.
TEST(ProtocolTableEntries, realCapturesOfFieldsThatShareASymbolDecode)
{
    IrSignal capture;
    capture.carrierHz = 30479;
    capture.intro = {820, 2985, 1312, 1148, 590, 1148, 590, 2263, 1181, 1148, 590, 1148,
                     590, 1148, 590,  1148, 590, 459,  590, 1804, 590,  459,  590, 1804,
                     590, 459,  590,  1804, 590, 459,  590, 1804, 590,  67521};
    using tavrel::decodeSignal;
    using tavrel::decodesText;
    EXPECT_EQ(decodesText(decodeSignal(capture)), "Grundig16-30  D=127  F=21  T=1");
    capture.carrierHz.reset();
    EXPECT_EQ(decodesText(decodeSignal(capture)), "Grundig16  D=127  F=21  T=1");

    const RenderOutcome zenith =
        parsedEntry("Zenith").render(Values{{"D", 7}, {"S", 0}, {"F", 126}});
    ASSERT_TRUE(zenith.signal) << zenith.error;
    EXPECT_EQ(decodesText(decodeSignal(*zenith.signal)), "Zenith  D=7  S=0  F=126");
    EXPECT_EQ(parsedEntry("Zenith").render(Values{{"D", 5}, {"S", 1}, {"F", 32}}).error,
              "F=32 needs more bits than D=5 gives");

    // arctech's D and S are sent less one: read back from those fields, with no carrier.
    const RenderOutcome arctech =
        parsedEntry("arctech").render(Values{{"D", 16}, {"S", 1}, {"F", 0}});
    ASSERT_TRUE(arctech.signal) << arctech.error;
    EXPECT_FALSE(arctech.signal->carrierHz.has_value());
    EXPECT_EQ(parsedEntry("arctech").decode(*arctech.signal),
              (std::vector<Values>{{{"D", 16}, {"S", 1}, {"F", 0}}}));
}

} // namespace
} // namespace tavrel::irp
