// The renderer against the decoder and the protocols' published definitions: every value of
// every parameter renders to a block that decodes to the same protocol and numbers; a few
// codes give the very durations their definition gives; names, ranges and mistakes are told
// apart; the block keeps the first frame and one repeat.
#include "protocols/Render.h"

#include "BlockRuns.h"
#include "protocols/Decode.h"
#include "protocols/Table.h"
#include "signal/Durations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <map>
#include <numeric>
#include <optional>
#include <random>

namespace tavrel {
namespace {

using Values = std::map<std::string, std::uint32_t>; // what is given; a default is left out

struct Param {
    const char* name;
    std::uint32_t max; // the range is 0..max
    bool optional = false;
};

struct Protocol {
    const char* name;
    std::vector<Param> params; // in the order the decoder prints them
    // The two parameters rendered in every combination of their values.
    const char* gridA;
    const char* gridB;
    // The decode the definitions give for these values (defaults filled in as the protocol
    // derives them); std::nullopt where the round trip is not claimed.
    std::function<std::optional<Decode>(const Values&)> expected;
};

std::uint32_t valueOr(const Values& v, const char* name, std::uint32_t fallback)
{
    const auto found = v.find(name);
    return found == v.end() ? fallback : found->second;
}

// The decode of a protocol that prints every parameter it has, T as 0 when left out.
std::function<std::optional<Decode>(const Values&)> printsAll(const char* protocol,
                                                              std::vector<const char*> names)
{
    return [protocol, names](const Values& v) -> std::optional<Decode> {
        Decode decode{protocol, {}};
        for (const char* name : names)
            decode.params.emplace_back(name, valueOr(v, name, 0));
        return decode;
    };
}

// Whether NEC1's frame is Apple's, the more specific protocol: S = 135, then F's first bit
// makes the parity of the frame's other bits even (the table's Apple).
bool isApple(std::uint32_t d, std::uint32_t s, std::uint32_t f)
{
    const auto ones = [](std::uint32_t x) { return static_cast<std::uint32_t>(std::popcount(x)); };
    return s == 135 && (f & 1) == 1 - (ones(d) + ones(s) + ones(f >> 1) + ones(~f & 255)) % 2;
}

// NEC1 and NEC2 leave S out where it is the default 255 - D.
std::function<std::optional<Decode>(const Values&)> nec(const char* protocol)
{
    return [protocol](const Values& v) -> std::optional<Decode> {
        const std::uint32_t d = v.at("D");
        const std::uint32_t s = valueOr(v, "S", 255 - d);
        if (std::string_view(protocol) == "NEC1" && isApple(d, s, v.at("F")))
            return std::nullopt; // Apple's frame, named Apple
        Decode decode{protocol, {{"D", d}}};
        if (s != 255 - d)
            decode.params.emplace_back("S", s);
        decode.params.emplace_back("F", v.at("F"));
        return decode;
    };
}

// NECx's S is D unless given, and always printed.
std::function<std::optional<Decode>(const Values&)> necx(const char* protocol)
{
    return [protocol](const Values& v) -> std::optional<Decode> {
        const std::uint32_t d = v.at("D");
        return Decode{protocol, {{"D", d}, {"S", valueOr(v, "S", d)}, {"F", v.at("F")}}};
    };
}

const std::vector<Protocol>& protocols()
{
    static const std::vector<Protocol> all = {
        {"NEC1", {{"D", 255}, {"S", 255, true}, {"F", 255}}, "D", "F", nec("NEC1")},
        {"NEC2", {{"D", 255}, {"S", 255, true}, {"F", 255}}, "D", "F", nec("NEC2")},
        {"NECx1", {{"D", 255}, {"S", 255, true}, {"F", 255}}, "D", "F", necx("NECx1")},
        {"NECx2", {{"D", 255}, {"S", 255, true}, {"F", 255}}, "D", "F", necx("NECx2")},
        {"Samsung32", {{"D", 255}, {"F", 255}}, "D", "F", necx("NECx2")},
        {"RC5",
         {{"D", 31}, {"F", 127}, {"T", 1, true}},
         "D",
         "F",
         printsAll("RC5", {"D", "F", "T"})},
        {"RC5x",
         {{"D", 31}, {"S", 127}, {"F", 63}, {"T", 1, true}},
         "S",
         "F",
         printsAll("RC5x", {"D", "S", "F", "T"})},
        {"RC6",
         {{"D", 255}, {"F", 255}, {"T", 1, true}},
         "D",
         "F",
         printsAll("RC6", {"D", "F", "T"})},
        // Its D = 128 is MCE's OEM code: such a frame is MCE, its F the toggle, D and F. The
        // decoder reads an MCE frame without its trailer bit, so T = 1 there is not claimed.
        {"RC6-6-32",
         {{"D", 255}, {"S", 255}, {"F", 65535}, {"T", 1, true}},
         "D",
         "S",
         [](const Values& v) -> std::optional<Decode> {
             const std::uint32_t f = v.at("F");
             const std::uint32_t t = valueOr(v, "T", 0);
             if (v.at("D") != 128)
                 return Decode{"RC6-6-32",
                               {{"D", v.at("D")}, {"S", v.at("S")}, {"F", f}, {"T", t}}};
             if (t == 1)
                 return std::nullopt;
             return Decode{
                 "MCE", {{"D", (f >> 8) & 127}, {"S", v.at("S")}, {"F", f & 255}, {"T", f >> 15}}};
         }},
        {"MCE",
         {{"D", 127}, {"S", 255}, {"F", 255}, {"T", 1, true}},
         "D",
         "F",
         printsAll("MCE", {"D", "S", "F", "T"})},
        {"Sony12", {{"D", 31}, {"F", 127}}, "D", "F", printsAll("Sony12", {"D", "F"})},
        {"Sony15", {{"D", 255}, {"F", 127}}, "D", "F", printsAll("Sony15", {"D", "F"})},
        {"Sony20",
         {{"D", 31}, {"S", 255}, {"F", 127}},
         "S",
         "F",
         printsAll("Sony20", {"D", "S", "F"})},
        {"JVC", {{"D", 255}, {"F", 255}}, "D", "F", printsAll("JVC", {"D", "F"})},
        // M = 2, N = 32 is Panasonic's maker code: its frame is Panasonic's, whose D:8 is
        // Kaseikyo's X:4 (the xor of the maker code's nibbles) and D:4.
        {"Kaseikyo",
         {{"M", 255}, {"N", 255}, {"D", 15}, {"S", 255}, {"F", 255}},
         "M",
         "N",
         [](const Values& v) -> std::optional<Decode> {
             const std::uint32_t m = v.at("M");
             const std::uint32_t n = v.at("N");
             if (m != 2 || n != 32)
                 return printsAll("Kaseikyo", {"M", "N", "D", "S", "F"})(v);
             const std::uint32_t x = (m ^ (m >> 4) ^ n ^ (n >> 4)) & 15;
             return Decode{"Panasonic",
                           {{"D", v.at("D") << 4 | x}, {"S", v.at("S")}, {"F", v.at("F")}}};
         }},
        {"Panasonic",
         {{"D", 255}, {"S", 255}, {"F", 255}},
         "D",
         "F",
         printsAll("Panasonic", {"D", "S", "F"})},
        {"Sharp", {{"D", 31}, {"F", 255}}, "D", "F", printsAll("Sharp", {"D", "F"})},
        {"Denon", {{"D", 31}, {"F", 255}}, "D", "F", printsAll("Denon", {"D", "F"})},
        {"RCA", {{"D", 15}, {"F", 255}}, "D", "F", printsAll("RCA", {"D", "F"})},
        {"RCA-38", {{"D", 15}, {"F", 255}}, "D", "F", printsAll("RCA-38", {"D", "F"})},
    };
    return all;
}

// A parameter's value for the k-th code where it is not the one being walked: now and then
// left out (when it may be) or at an end of its range, else spread over the range.
std::optional<std::uint32_t> drawn(const Param& param, std::uint64_t k)
{
    const std::uint64_t mixed = k * 2654435761u + 0x9E37u;
    switch (mixed % 7) {
    case 0:
        if (param.optional)
            return std::nullopt;
        return 0u;
    case 1:
        return param.max;
    default:
        return static_cast<std::uint32_t>((mixed >> 8) % (std::uint64_t{param.max} + 1));
    }
}

std::vector<RenderParam> asParams(const Values& values)
{
    return {values.begin(), values.end()};
}

std::string text(const Values& values)
{
    std::string out;
    for (const auto& [name, value] : values)
        out += " " + name + "=" + std::to_string(value);
    return out;
}

// Renders, encodes for the data area and for a library record, decodes both; counts (and
// reports the first few of) codes that decode to anything but what the definitions give.
class RoundTrip {
public:
    explicit RoundTrip(const Protocol& protocol)
        : protocol_(protocol)
    {
    }

    void check(const Values& values)
    {
        const std::optional<Decode> want = protocol_.expected(values);
        if (!want)
            return;
        ++checked_;
        const RenderResult rendered = renderCode(protocol_.name, asParams(values));
        if (!rendered.code) {
            fail(values, "no code: " + rendered.error);
            return;
        }
        // The data area and a library record in turn (a record holds fewer bytes).
        const Destination destination =
            checked_ % 2 == 0 ? Destination::DataArea : Destination::Record;
        const std::vector<Decode> decodes =
            decodeBlock(encodeSignal(*rendered.code, destination).block);
        if (decodes != std::vector<Decode>{*want})
            fail(values, std::string(destination == Destination::Record ? "record" : "block") +
                             ": want " + want->text() + ", got " +
                             (decodes.empty() ? "nothing" : decodes[0].text()));
    }

    ~RoundTrip() { EXPECT_EQ(wrong_, 0) << protocol_.name << ": " << wrong_ << " of " << checked_; }

private:
    void fail(const Values& values, const std::string& why)
    {
        if (wrong_++ < 3)
            ADD_FAILURE() << protocol_.name << text(values) << ": " << why;
    }

    const Protocol& protocol_;
    int wrong_ = 0;
    int checked_ = 0;
};

// The values of every parameter but those already set, drawn for the k-th code.
Values filled(const Protocol& protocol, Values values, std::uint64_t k)
{
    for (const Param& param : protocol.params) {
        if (values.count(param.name) != 0)
            continue;
        if (const auto value = drawn(param, k++ * 31 + values.size()))
            values[param.name] = *value;
    }
    return values;
}

// The protocols whose two grid parameters meet in all 65536 combinations: one of each frame
// form (NEC's two lead-ins, JVC's repeat without one, RC6's biphase).
constexpr std::string_view kWholeGrids[] = {"NEC1", "NECx1", "JVC", "RC6"};

// Under the sanitizers every step is many times slower: there the grids are sampled and each
// value is drawn fewer times; the ordinary build checks every combination above.
#ifdef TAVREL_SANITIZED
constexpr bool kSampled = true;
#else
constexpr bool kSampled = false;
#endif
// Every value, or every 16th (the ends are among the corners below).
constexpr std::uint32_t kStep = kSampled ? 16 : 1;

TEST(Render, everyValueOfEveryParameterDecodesBackToItself)
{
    for (const Protocol& protocol : protocols()) {
        RoundTrip trip(protocol);
        std::uint64_t k = 0;
        const auto maxOf = [&](const char* name) {
            for (const Param& param : protocol.params)
                if (std::string_view(param.name) == name)
                    return param.max;
            std::abort();
        };
        // Two parameters in all their combinations (in a protocol of each frame form; in the
        // others, each value of the one with 16 of the other), the rest drawn.
        const std::uint32_t countA = maxOf(protocol.gridA) + 1;
        const std::uint32_t countB = maxOf(protocol.gridB) + 1;
        const bool whole = !kSampled && (countA * countB <= 8192 ||
                                         std::count(std::begin(kWholeGrids), std::end(kWholeGrids),
                                                    std::string_view(protocol.name)) != 0);
        const std::uint32_t perA =
            whole ? countB : std::min<std::uint32_t>(countB, kSampled ? 2 : 16);
        for (std::uint32_t a = 0; a < countA; a += kStep)
            for (std::uint32_t j = 0; j < perA; ++j) {
                const std::uint32_t b = whole ? j : (a * 37 + j * (countB / perA)) % countB;
                trip.check(filled(protocol, {{protocol.gridA, a}, {protocol.gridB, b}}, ++k));
            }
        // Each value of each parameter, and leaving it out, with at least 4096 codes each.
        for (const Param& param : protocol.params) {
            const std::uint64_t draws =
                std::max<std::uint64_t>(1, (kSampled ? 16 : 4096) / (param.max + 1ull));
            for (std::uint64_t value = 0; value <= param.max; value += kStep)
                for (std::uint64_t d = 0; d < draws; ++d)
                    trip.check(
                        filled(protocol, {{param.name, static_cast<std::uint32_t>(value)}}, ++k));
            if (param.optional)
                for (std::uint64_t d = 0; d < draws; ++d) {
                    Values values = filled(protocol, {{param.name, 0}}, ++k);
                    values.erase(param.name);
                    trip.check(values);
                }
        }
        // Every parameter at either end of its range, in every combination.
        const std::size_t n = protocol.params.size();
        for (std::uint32_t corners = 0; corners < (1u << n); ++corners) {
            Values values;
            for (std::size_t i = 0; i < n; ++i)
                values[protocol.params[i].name] =
                    (corners >> i & 1u) != 0 ? protocol.params[i].max : 0;
            trip.check(values);
        }
    }
}

// The list the help shows is the definitions' list, ranges and all: these protocols first,
// in this order, then the rest of the table.
TEST(Render, theProtocolListGivesEachProtocolItsParametersAndRanges)
{
    ASSERT_GE(renderProtocols().size(), protocols().size());
    for (std::size_t i = 0; i < protocols().size(); ++i) {
        const Protocol& want = protocols()[i];
        const RenderProtocol& got = renderProtocols()[i];
        EXPECT_EQ(got.name, want.name);
        ASSERT_EQ(got.params.size(), want.params.size()) << want.name;
        for (std::size_t p = 0; p < want.params.size(); ++p) {
            EXPECT_EQ(got.params[p].name, want.params[p].name) << want.name;
            EXPECT_EQ(got.params[p].min, 0u) << want.name;
            EXPECT_EQ(got.params[p].max, want.params[p].max) << want.name;
            EXPECT_EQ(got.params[p].optional, want.params[p].optional) << want.name;
        }
    }
    EXPECT_EQ(renderProtocols()[0].paramsText(), "D=0..255 [S=0..255] F=0..255");
}

std::uint64_t sum(const Durations& durations)
{
    return std::accumulate(durations.begin(), durations.end(), std::uint64_t{0});
}

IrSignal rendered(std::string_view protocol, const std::vector<RenderParam>& params)
{
    const RenderResult result = renderCode(protocol, params);
    EXPECT_TRUE(result.code.has_value()) << protocol << ": " << result.error;
    return result.code.value_or(IrSignal{});
}

// Durations written out from the definitions, unit by unit.
TEST(Render, codesGiveTheDurationsOfTheirDefinition)
{
    // NEC1 D=4 F=8: 16,-8, then 4, 251, 8, 247 least significant bit first; the frame lasts
    // 108 ms, and so does the ditto 16,-4,1.
    const IrSignal nec = rendered("NEC1", {{"D", 4}, {"F", 8}});
    EXPECT_EQ(nec.carrierHz, 38400u);
    ASSERT_EQ(nec.intro.size(), 68u);
    EXPECT_EQ(Durations(nec.intro.begin(), nec.intro.begin() + 8),
              (Durations{9024, 4512, 564, 564, 564, 564, 564, 1692}));
    EXPECT_EQ(nec.intro[66], 564u);
    EXPECT_EQ(sum(nec.intro), 108000u);
    EXPECT_EQ(nec.repeat, (Durations{9024, 2256, 564, 96156}));

    // Sony12 D=1 F=21: 4,-1, F:7 = 1010100 and D:5 = 10000 as 2 or 1 units of pulse; 45 ms.
    const IrSignal sony = rendered("Sony12", {{"D", 1}, {"F", 21}});
    EXPECT_EQ(sony.carrierHz, 40000u);
    const Durations sonyFrame = {2400, 600,  1200, 600, 600, 600, 1200, 600,  600,
                                 600,  1200, 600,  600, 600, 600, 600,  1200, 600,
                                 600,  600,  600,  600, 600, 600, 600};
    ASSERT_EQ(sony.intro.size(), sonyFrame.size() + 1);
    EXPECT_EQ(Durations(sony.intro.begin(), sony.intro.end() - 1), sonyFrame);
    EXPECT_EQ(sum(sony.intro), 45000u);
    EXPECT_EQ(sony.repeat, sony.intro);

    // RC5 D=0 F=12 T=0: 1, ~F:1:6 = 1, T = 0, 00000, 001100 with 0 = 1,-1 and 1 = -1,1 in
    // units of 889; the space before the first pulse is no part of the code.
    const IrSignal rc5 = rendered("RC5", {{"D", 0}, {"F", 12}});
    EXPECT_EQ(rc5.carrierHz, 36000u);
    Durations rc5Frame = {889, 889, 1778};
    rc5Frame.insert(rc5Frame.end(), 14, 889);
    rc5Frame.insert(rc5Frame.end(), {1778, 889, 889, 1778, 889, 889});
    ASSERT_EQ(rc5.intro.size(), rc5Frame.size() + 1);
    EXPECT_EQ(Durations(rc5.intro.begin(), rc5.intro.end() - 1), rc5Frame);
    EXPECT_EQ(sum(rc5.intro), 114000u);

    // JVC: the lead-in once, then D:8,F:8,1,-45 again and again.
    const IrSignal jvc = rendered("JVC", {{"D", 3}, {"F", 0}});
    EXPECT_EQ(jvc.intro.size(), jvc.repeat.size() + 2);
    EXPECT_EQ(Durations(jvc.intro.begin(), jvc.intro.begin() + 2), (Durations{8400, 4200}));
    EXPECT_EQ(Durations(jvc.intro.begin() + 2, jvc.intro.end()), jvc.repeat);
    EXPECT_EQ(Durations(jvc.repeat.begin(), jvc.repeat.begin() + 4),
              (Durations{525, 1575, 525, 1575}));
    EXPECT_EQ(jvc.repeat.back(), 45u * 525u);

    // RCA-38 is RCA on 38.7 kHz; Kaseikyo's family on 37 kHz with its 173-unit gap.
    EXPECT_EQ(rendered("RCA", {{"D", 1}, {"F", 2}}).carrierHz, 58000u);
    EXPECT_EQ(rendered("RCA-38", {{"D", 1}, {"F", 2}}).intro,
              rendered("RCA", {{"D", 1}, {"F", 2}}).intro);
    EXPECT_EQ(rendered("RCA-38", {{"D", 1}, {"F", 2}}).carrierHz, 38700u);
    const IrSignal panasonic = rendered("Panasonic", {{"D", 128}, {"S", 0}, {"F", 61}});
    EXPECT_EQ(panasonic.carrierHz, 37000u);
    EXPECT_EQ(panasonic.intro.back(), 173u * 432u);
}

// Samsung32 is NECx2 with S = D, the NECx family's 564 us unit and 8,-8 lead-in.
TEST(Render, samsung32IsNecx2WithSubdeviceEqualToDevice)
{
    const IrSignal samsung = rendered("Samsung32", {{"D", 7}, {"F", 2}});
    const IrSignal necx2 = rendered("NECx2", {{"D", 7}, {"S", 7}, {"F", 2}});
    EXPECT_EQ(samsung.intro, necx2.intro);
    EXPECT_EQ(samsung.repeat, necx2.repeat);
    EXPECT_EQ(samsung.carrierHz, 38400u);
    EXPECT_EQ(Durations(samsung.intro.begin(), samsung.intro.begin() + 4),
              (Durations{4512, 4512, 564, 1692}));
    EXPECT_EQ(decodeBlock(encodeSignal(samsung, Destination::Record).block),
              (std::vector<Decode>{{"NECx2", {{"D", 7}, {"S", 7}, {"F", 2}}}}));
    EXPECT_EQ(renderCode("Samsung32", std::vector<RenderParam>{{"D", 7}, {"S", 7}, {"F", 2}}).error,
              "Samsung32 has no parameter S (its parameters: D, F)");
}

TEST(Render, namesMatchRegardlessOfCase_andMistakesSayWhatIsWrong)
{
    const IrSignal upper = rendered("NEC1", {{"D", 4}, {"F", 8}});
    EXPECT_EQ(rendered("nec1", {{"d", 4}, {"f", 8}}).intro, upper.intro);
    EXPECT_EQ(rendered("rc6-6-32", {{"D", 1}, {"S", 2}, {"F", 3}}).intro,
              rendered("RC6-6-32", {{"D", 1}, {"S", 2}, {"F", 3}}).intro);
    EXPECT_EQ(rendered("SAMSUNG32", {{"D", 7}, {"F", 2}}).intro,
              rendered("Samsung32", {{"D", 7}, {"F", 2}}).intro);
    // IRDB's "NEC" is NEC1 (its repeat style not recorded), named as NEC1.
    const RenderResult irdbNec = renderCode("nec", std::vector<RenderParam>{{"D", 4}, {"F", 8}});
    ASSERT_TRUE(irdbNec.code.has_value());
    EXPECT_EQ(irdbNec.code->intro, upper.intro);
    EXPECT_EQ(irdbNec.code->repeat, rendered("NEC1", {{"D", 4}, {"F", 8}}).repeat);
    EXPECT_EQ(irdbNec.name, "NEC1 D=4 F=8");

    struct Case {
        const char* protocol;
        std::vector<RenderParam> params;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"NEC1", {{"D", 4}, {"F", 300}}, "F=300 out of range 0-255"},
        {"NEC1", {{"D", 256}, {"F", 1}}, "D=256 out of range 0-255"},
        {"NEC1", {{"D", 1}, {"S", 256}, {"F", 1}}, "S=256 out of range 0-255"},
        {"RC5", {{"D", 32}, {"F", 1}}, "D=32 out of range 0-31"},
        {"RC5", {{"D", 1}, {"F", 1}, {"T", 2}}, "T=2 out of range 0-1"},
        {"RC5x", {{"D", 1}, {"S", 1}, {"F", 64}}, "F=64 out of range 0-63"},
        {"RC6-6-32", {{"D", 1}, {"S", 1}, {"F", 65536}}, "F=65536 out of range 0-65535"},
        {"MCE", {{"D", 128}, {"S", 1}, {"F", 1}}, "D=128 out of range 0-127"},
        {"Sony20", {{"D", 1}, {"S", 1}, {"F", 128}}, "F=128 out of range 0-127"},
        {"Kaseikyo", {{"M", 1}, {"N", 1}, {"D", 16}, {"S", 1}, {"F", 1}}, "D=16 out of range 0-15"},
        {"RCA", {{"D", 16}, {"F", 1}}, "D=16 out of range 0-15"},
        {"NEC1", {{"D", 4}, {"F", 4294967295u}}, "F=4294967295 out of range 0-255"},
        {"XYZ", {{"D", 1}}, "unknown protocol \"XYZ\""},
        {"", {}, "unknown protocol \"\""},
        {"NEC", {{"D", 1}}, "NEC1 needs F (0-255)"}, // IRDB's name for NEC1
        {"NEC1NEC1NEC1NEC1NEC1NEC1NEC1NEC1NEC1NEC1NEC1",
         {},
         "unknown protocol \"NEC1NEC1NEC1NEC1NEC1NEC1NEC1NEC1NEC1NEC1...\""},
        {"NEC1", {{"D", 4}}, "NEC1 needs F (0-255)"},
        {"MCE", {{"D", 4}, {"F", 1}}, "MCE needs S (0-255)"},
        {"NEC1", {{"D", 4}, {"F", 1}, {"d", 5}}, "D given twice"},
        {"Sony12",
         {{"D", 4}, {"S", 1}, {"F", 1}},
         "Sony12 has no parameter S (its parameters: D, F)"},
        {"JVC", {{"D", 4}, {"F", 1}, {"T", 0}}, "JVC has no parameter T (its parameters: D, F)"},
    };
    for (const Case& c : cases) {
        const RenderResult result = renderCode(c.protocol, c.params);
        EXPECT_FALSE(result.code.has_value()) << c.protocol;
        EXPECT_EQ(result.error, c.error) << c.protocol;
    }

    // Values as text: decimal, or hex after 0x as Flipper's files and IRDB's rows give them;
    // an error quotes the value as written.
    struct TextCase {
        const char* protocol;
        std::vector<RenderParamText> params;
        const char* outcome; // the rendered code's name, or the error
    };
    const std::vector<TextCase> texts = {
        {"NEC1", {{"D", "4"}, {"F", "8"}}, "NEC1 D=4 F=8"},
        {"NEC1", {{"D", "004"}, {"F", "0"}}, "NEC1 D=4 F=0"},
        {"NEC1", {{"D", "0x4"}, {"F", "0x08"}}, "NEC1 D=4 F=8"},
        {"NEC1", {{"D", "0X0a"}, {"F", "0xfF"}}, "NEC1 D=10 F=255"},
        {"nec1", {{"d", "0x00"}, {"S", "0xBF"}, {"f", "0x12"}}, "NEC1 D=0 S=191 F=18"},
        {"necext", {{"D", "0x10"}, {"F", "0x1234"}}, "NEC1-f16 D=16 F=4660"},
        {"NECEXT", {{"D", "16"}, {"F", "4660"}}, "NEC1-f16 D=16 F=4660"},
        {"rc5", {{"D", "0x1F"}, {"F", "0x7f"}}, "RC5 D=31 F=127"},
        {"NEC1", {{"D", "4"}, {"F", "300"}}, "F=300 out of range 0-255"},
        {"NEC1", {{"D", "4"}, {"F", "0x100"}}, "F=0x100 out of range 0-255"},
        {"NEC1", {{"D", "4"}, {"F", "0x1234"}}, "F=0x1234 out of range 0-255"},
        {"NEC1", {{"D", "4"}, {"F", "0xFFFFFFFF"}}, "F=0xFFFFFFFF out of range 0-255"},
        {"NEC1",
         {{"D", "4"}, {"F", "0x1FFFFFFFFFFFFFFFF"}},
         "F=0x1FFFFFFFFFFFFFFFF out of range 0-255"},
        {"NEC1", {{"D", "4"}, {"F", "99999999999"}}, "F=99999999999 out of range 0-255"},
        {"NEC1",
         {{"D", "4"}, {"F", "18446744073709551617"}},
         "F=18446744073709551617 out of range 0-255"},
        {"NEC1", {{"D", "4"}, {"F", "-1"}}, "F=-1 is not a number (decimal, or hex after 0x)"},
        {"NEC1", {{"D", "4"}, {"F", "+1"}}, "F=+1 is not a number (decimal, or hex after 0x)"},
        {"NEC1", {{"D", "4"}, {"F", "0x"}}, "F=0x is not a number (decimal, or hex after 0x)"},
        {"NEC1", {{"D", "4"}, {"F", "0xG1"}}, "F=0xG1 is not a number (decimal, or hex after 0x)"},
        {"NEC1", {{"D", "4"}, {"F", "0x-1"}}, "F=0x-1 is not a number (decimal, or hex after 0x)"},
        {"NEC1", {{"D", "4"}, {"F", "x10"}}, "F=x10 is not a number (decimal, or hex after 0x)"},
        {"NEC1", {{"D", "4"}, {"F", "10h"}}, "F=10h is not a number (decimal, or hex after 0x)"},
        {"NEC1", {{"D", "4"}, {"F", "1F"}}, "F=1F is not a number (decimal, or hex after 0x)"},
        {"NEC1", {{"D", "4"}, {"F", "0b1"}}, "F=0b1 is not a number (decimal, or hex after 0x)"},
        {"NEC1", {{"D", "4"}, {"F", "00x1"}}, "F=00x1 is not a number (decimal, or hex after 0x)"},
        {"NEC1",
         {{"D", "4"}, {"F", "0x1FFFFFFFFFz"}},
         "F=0x1FFFFFFFFFz is not a number (decimal, or hex after 0x)"},
        {"NEC1", {{"D", "4"}, {"F", ""}}, "F= is not a number (decimal, or hex after 0x)"},
        {"NEC1", {{"D", "4"}, {"F", " 8"}}, "F= 8 is not a number (decimal, or hex after 0x)"},
        {"NEC1", {{"D", "4"}, {"F", "0x 8"}}, "F=0x 8 is not a number (decimal, or hex after 0x)"},
    };
    for (const TextCase& c : texts) {
        const RenderResult result = renderCodeText(c.protocol, c.params);
        EXPECT_EQ(result.code ? result.name : result.error, c.outcome)
            << c.protocol << " " << c.params.back().second;
    }
    EXPECT_EQ(
        renderCodeText("NEC1", std::vector<RenderParamText>{{"D", "004"}, {"F", "8"}}).code->intro,
        upper.intro);
    EXPECT_EQ(renderCodeText("NEC1", std::vector<RenderParamText>{{"D", "0x4"}, {"F", "0x8"}})
                  .code->intro,
              upper.intro);
}

// A rendered code is the signal the table's definition sends, part for part: the intro, the
// repeat and the ending as the engine renders them, none filled in from another (RC5-7F's
// `(...)*` has no intro, Sony8 no repeat, NRC17 an ending), on the protocol's carrier; and a
// block holds that one press.
TEST(Render, aRenderedCodeIsTheSignalOfItsDefinition)
{
    std::mt19937 random(28);
    std::size_t noIntro = 0;
    std::size_t noRepeat = 0;
    std::size_t ending = 0;
    for (const protocols::TableEntry& entry : protocols::protocolTable()) {
        SCOPED_TRACE(entry.name);
        const irp::Protocol* protocol = entry.protocol();
        ASSERT_NE(protocol, nullptr);
        for (int k = 0; k < 4; ++k) {
            irp::Values values;
            std::vector<RenderParam> params;
            for (const irp::ParameterSpec& spec : protocol->parameters()) {
                if (spec.hasDefault && k % 2 == 1)
                    continue;
                // The renderer takes 32-bit values (RC6-M-56's F has 48 bits).
                const std::int64_t max = std::min<std::int64_t>(spec.max, 0xFFFFFFFF);
                std::uniform_int_distribution<std::int64_t> any(spec.min, max);
                const std::int64_t value = k == 0 ? spec.min : any(random);
                values.emplace_back(spec.name, value);
                params.emplace_back(spec.name, static_cast<std::uint32_t>(value));
            }
            const irp::RenderOutcome engine = protocol->render(values);
            const RenderResult rendered = renderCode(entry.name, params);
            ASSERT_EQ(rendered.code.has_value(), engine.signal.has_value()) << rendered.error;
            if (!rendered.code)
                continue;
            EXPECT_EQ(*rendered.code, *engine.signal);
            const auto hz = std::lround(protocol->carrierHz());
            EXPECT_EQ(rendered.code->carrierHz.value_or(0), static_cast<std::uint32_t>(hz));
            noIntro += k == 0 && rendered.code->intro.empty() ? 1 : 0;
            noRepeat += k == 0 && rendered.code->repeat.empty() ? 1 : 0;
            ending += k == 0 && !rendered.code->ending.empty() ? 1 : 0;
        }
    }
    // The table holds protocols of each shape.
    EXPECT_GE(noIntro, 5u);
    EXPECT_GE(noRepeat, 5u);
    EXPECT_GE(ending, 5u);

    const IrSignal nrc17 = rendered("NRC17", {{"D", 1}, {"F", 2}});
    ASSERT_FALSE(nrc17.ending.empty());
    const EncodedBlock block = encodeSignal(nrc17, Destination::DataArea);
    ASSERT_FALSE(block.cut());
    EXPECT_EQ(blockSignal(block.block).intro.size(), nrc17.press(1).size());
    EXPECT_EQ(rendered("RC5-7F", {{"D", 1}, {"F", 2}}).intro, Durations{});
    EXPECT_EQ(rendered("Sony8", {{"F", 2}}).repeat, Durations{});
}

// The block holds the first frame and one repeat; where the repeat's last gap does not fit a
// library record it is shortened to the bytes left, and the note says so.
TEST(Render, theBlockHoldsTheFirstFrameAndOneRepeat)
{
    const IrSignal nec = rendered("NEC1", {{"D", 4}, {"F", 8}});
    Durations both = nec.intro;
    both.insert(both.end(), nec.repeat.begin(), nec.repeat.end());
    EXPECT_EQ(nec.press(1), both);
    const EncodedBlock block = encodeSignal(nec, Destination::Record);
    EXPECT_TRUE(block.notes.empty());
    EXPECT_EQ(block.block[0], 119); // 4608000 / 38400 - 1
    std::vector<BurstPair> pairs;
    for (std::size_t i = 0; i < both.size(); i += 2)
        pairs.push_back({both[i], both[i + 1]});
    EXPECT_EQ(block.block, encodeBlock(119, pairs, Destination::Record).block);

    // Panasonic: two frames of 50 pairs take 228 element bytes with their gaps, 5 more than a
    // record has; the second gap's 15 bytes shrink to the 10 left after its pulse.
    const IrSignal panasonic = rendered("Panasonic", {{"D", 128}, {"S", 0}, {"F", 61}});
    const EncodedBlock whole = encodeSignal(panasonic, Destination::DataArea);
    EXPECT_TRUE(whole.notes.empty());
    const EncodedBlock record = encodeSignal(panasonic, Destination::Record);
    ASSERT_EQ(record.notes.size(), 1u);
    EXPECT_EQ(record.notes[0], "the gap after its last frame shortened from 74736 to 50480 us to "
                               "fit a library record (223 bytes)");
    EXPECT_FALSE(record.cut());
    EXPECT_NE(record.block[kRecordElements], 0);
    EXPECT_TRUE(std::equal(record.block.begin(), record.block.begin() + 214, whole.block.begin()));
    EXPECT_EQ(decodeBlock(record.block), decodeBlock(whole.block));
}

} // namespace
} // namespace tavrel
