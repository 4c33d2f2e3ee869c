// The IRP engine against the published definitions: the durations each renders, worked out
// by hand from the definition's bit fields; decoding what it renders, also jittered, back to
// the same numbers; flipped check bits refused; the notation's expressions, repeats,
// variations, defaults and toggles; and parse errors that name the place.
#include "protocols/irp/Irp.h"

#include "HandDurations.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace tavrel::irp {
namespace {

// Published definitions (the IRP notation documentation's protocol list).
constexpr const char* kNec1 = "{38.4k,564}<1,-1|1,-3>(16,-8,D:8,S:8,F:8,~F:8,1,^108m,"
                              "(16,-4,1,^108m)*)[D:0..255,S:0..255=255-D,F:0..255]";
constexpr const char* kNec2 =
    "{38.4k,564}<1,-1|1,-3>(16,-8,D:8,S:8,F:8,~F:8,1,^108m)+[D:0..255,S:0..255=255-D,F:0..255]";
constexpr const char* kNecx2 =
    "{38.4k,564}<1,-1|1,-3>(8,-8,D:8,S:8,F:8,~F:8,1,^108m)+[D:0..255,S:0..255=D,F:0..255]";
constexpr const char* kRc5 = "{36k,msb,889}<1,-1|-1,1>((1:1,~F:1:6,T:1,D:5,F:6,^114m)*,T=1-T)"
                             "[D:0..31,F:0..127,T@:0..1=0]";
constexpr const char* kRc6 = "{36k,444,msb}<-1,1|1,-1>((6,-2,1:1,0:3,<-2,2|2,-2>(T:1),D:8,F:8,"
                             "^107m)*,T=1-T)[D:0..255,F:0..255,T@:0..1=0]";
constexpr const char* kSony12 = "{40k,600}<1,-1|2,-1>(4,-1,F:7,D:5,^45m)+[D:0..31,F:0..127]";
constexpr const char* kSony15 = "{40k,600}<1,-1|2,-1>(4,-1,F:7,D:8,^45m)+[D:0..255,F:0..127]";
constexpr const char* kSony20 =
    "{40k,600}<1,-1|2,-1>(4,-1,F:7,D:5,S:8,^45m)+[D:0..31,S:0..255,F:0..127]";
constexpr const char* kJvc = "{38k,525}<1,-1|1,-3>(16,-8,(D:8,F:8,1,^59.08m)+)[D:0..255,F:0..255]";
constexpr const char* kDenon = "{38k,264}<1,-3|1,-7>(D:5,F:8,0:2,1,-165,D:5,~F:8,3:2,1,-165)+"
                               "[D:0..31,F:0..255]";
constexpr const char* kPanasonic = "{37k,432}<1,-1|1,-3>(8,-4,2:8,32:8,D:8,S:8,F:8,(D^S^F):8,1,"
                                   "-173)+[D:0..255,S:0..255,F:0..255]";
// Kaseikyo: the vendor's two bytes M and N, their parity X, and the xor G of the three bytes
// after the vendor's.
constexpr const char* kKaseikyo = "{37k,432}<1,-1|1,-3>(8,-4,M:8,N:8,X:4,D:4,S:8,F:8,G:8,1,-173)+"
                                  "{X=M:4:0^M:4:4^N:4:0^N:4:4,G=X^(D<<4)^S^F}"
                                  "[M:0..255,N:0..255,D:0..15,S:0..255,F:0..255]";
// Nokia32: four symbols, two bits each, in microseconds (no unit given).
constexpr const char* kNokia32 = "{36k,msb}<164,-276|164,-445|164,-614|164,-783>(412,-276,D:8,"
                                 "S:8,X:8,F:8,164,^100m)+[D:0..255,S:0..255,X:0..255,F:0..255]";
constexpr const char* kRca = "{58k,460,msb}<1,-2|1,-4>(8,-8,D:4,F:8,~D:4,~F:8,1,-16)+"
                             "[D:0..15,F:0..255]";

Protocol parsed(const char* text)
{
    auto result = Protocol::parse(text);
    if (!result.protocol)
        ADD_FAILURE() << text << ": " << result.error.text();
    return std::move(*result.protocol);
}

IrSignal rendered(const Protocol& protocol, const Values& values)
{
    const RenderOutcome outcome = protocol.render(values);
    if (!outcome.signal)
        ADD_FAILURE() << outcome.error;
    return outcome.signal.value_or(IrSignal{});
}

using test::bits;
using test::join;

// --- Rendering against durations worked out by hand --------------------------------------

TEST(IrpRender, publishedDefinitionsGiveTheDurationsWorkedOutByHand)
{
    struct Case {
        const char* name;
        const char* irp;
        Values values;
        std::uint32_t carrier;
        Durations intro, repeat, ending;
    };
    // NEC1 D=4 S=251 (255-D) F=8: bits least significant first; 16 ones and 16 zeros make
    // 13536 + 54144 + 564 us, so the extent leaves a space of 39756.
    const Durations necBits = bits("00100000 11011111 00010000 11101111", 564, 564, 1692);
    // Sony12 D=1 F=21: F 1010100, D 10000; 4 ones and 8 zeros make 19800 us, and the last
    // space joins the extent's.
    Durations sony{2400, 600};
    for (const char c : std::string("101010010000")) {
        sony.push_back(c == '1' ? 1200 : 600);
        sony.push_back(600);
    }
    sony.back() = 600 + (45000 - 19800);
    // Denon D=1 F=0, then D=1 and F's complement: 264 us marks, spaces of 3 or 7 units.
    const Durations denon = join({bits("10000 00000000 00", 264, 792, 1848),
                                  {264, 43560},
                                  bits("10000 11111111 11", 264, 792, 1848),
                                  {264, 43560}});
    // Panasonic D=160 S=0 F=61: bytes 02 20 A0 00 3D and their xor 9D, lsb first.
    const Durations panasonic =
        join({{3456, 1728},
              bits("01000000 00000100 00000101 00000000 10111100 10111001", 432, 432, 1296),
              {432, 74736}});
    // RCA D=5 F=0x1C, most significant first: 0101 00011100 1010 11100011.
    const Durations rca =
        join({{3680, 3680}, bits("0101 00011100 1010 11100011", 460, 920, 1840), {460, 7360}});
    // JVC D=3 F=9: the lead-in once, then frames of 59.08 ms (16 ones... 8400+4200 before).
    const Durations jvcFrame = join({bits("11000000 10010000", 525, 525, 1575), {525}});
    std::uint32_t jvcTime = 0;
    for (const std::uint32_t d : jvcFrame)
        jvcTime += d;
    Durations jvcRepeat = jvcFrame;
    jvcRepeat.push_back(59080 - jvcTime);
    Durations jvcIntro = join({{8400, 4200}, jvcFrame});
    jvcIntro.push_back(59080 - jvcTime - 12600);
    // RC5 D=5 F=35 T=0: bits 1 1 0 00101 100011 as half bits (1 = space, mark), the first
    // space unseen; 27 half bits from the first mark leave 114000 - 24003 us.
    const Durations rc5{889, 889,  1778, 889, 889, 889, 889,  1778, 1778, 1778, 889,
                        889, 1778, 889,  889, 889, 889, 1778, 889,  889,  889,  89997};
    // RC6 D=0 F=0 T=0: leader, start bit 1 (mark, space), mode 000 and the trailer 0 at twice
    // the width (space, mark each), sixteen 0s; 23088 us before the extent's space.
    Durations rc6{2664, 888, 444, 888, 444, 444, 444, 444, 444, 888, 888};
    for (int i = 0; i < 16; ++i) {
        rc6.push_back(444); // a 0: space, mark
        rc6.push_back(444);
    }
    rc6.push_back(107000 - 23088);

    // Nokia32 D=0x1B S=0xE4 X=0 F=0xFF: two bits a symbol, most significant first.
    Durations nokia{412, 276};
    for (const int symbol : {0, 1, 2, 3, 3, 2, 1, 0, 0, 0, 0, 0, 3, 3, 3, 3}) {
        nokia.push_back(164);
        nokia.push_back(276 + 169 * static_cast<std::uint32_t>(symbol));
    }
    std::uint32_t nokiaTime = 164;
    for (const std::uint32_t d : nokia)
        nokiaTime += d;
    nokia.push_back(164);
    nokia.push_back(100000 - nokiaTime);

    const std::vector<Case> cases{
        {"Nokia32",
         kNokia32,
         {{"D", 0x1B}, {"S", 0xE4}, {"X", 0}, {"F", 0xFF}},
         36000,
         nokia,
         nokia,
         {}},
        {"NEC1",
         kNec1,
         {{"D", 4}, {"F", 8}},
         38400,
         join({{9024, 4512}, necBits, {564, 39756}}),
         {9024, 2256, 564, 96156},
         {}},
        {"NEC2",
         kNec2,
         {{"D", 4}, {"F", 8}},
         38400,
         join({{9024, 4512}, necBits, {564, 39756}}),
         join({{9024, 4512}, necBits, {564, 39756}}),
         {}},
        {"Sony12", kSony12, {{"D", 1}, {"F", 21}}, 40000, sony, sony, {}},
        {"Denon", kDenon, {{"D", 1}, {"F", 0}}, 38000, denon, denon, {}},
        {"Panasonic",
         kPanasonic,
         {{"D", 160}, {"S", 0}, {"F", 61}},
         37000,
         panasonic,
         panasonic,
         {}},
        {"RCA", kRca, {{"D", 5}, {"F", 0x1C}}, 58000, rca, rca, {}},
        {"JVC", kJvc, {{"D", 3}, {"F", 9}}, 38000, jvcIntro, jvcRepeat, {}},
        {"RC5", kRc5, {{"D", 5}, {"F", 35}}, 36000, {}, rc5, {}},
        {"RC6", kRc6, {{"D", 0}, {"F", 0}}, 36000, {}, rc6, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const IrSignal signal = rendered(parsed(c.irp), c.values);
        EXPECT_EQ(signal.carrierHz, c.carrier);
        EXPECT_EQ(signal.intro, c.intro);
        EXPECT_EQ(signal.repeat, c.repeat);
        EXPECT_EQ(signal.ending, c.ending);
    }
}

TEST(IrpRender, defaultsRangesAndMistakesInTheValues)
{
    const Protocol nec1 = parsed(kNec1);
    const Protocol necx2 = parsed(kNecx2);
    // S defaults to 255-D in NEC1 and to D in NECx2 (Samsung32).
    EXPECT_EQ(rendered(nec1, {{"D", 4}, {"F", 8}}),
              rendered(nec1, {{"D", 4}, {"S", 251}, {"F", 8}}));
    EXPECT_EQ(rendered(necx2, {{"D", 7}, {"F", 2}}),
              rendered(necx2, {{"D", 7}, {"S", 7}, {"F", 2}}));
    const std::vector<std::pair<Values, std::string>> mistakes{
        {{{"D", 4}, {"F", 256}}, "F=256 is out of range 0..255"},
        {{{"D", -1}, {"F", 0}}, "D=-1 is out of range 0..255"},
        {{{"F", 1}}, "D is required"},
        {{{"D", 1}, {"F", 1}, {"D", 2}}, "D is given twice"},
        {{{"D", 1}, {"F", 1}, {"Q", 2}}, "unknown parameter Q"},
    };
    for (const auto& [values, error] : mistakes) {
        const RenderOutcome outcome = nec1.render(values);
        EXPECT_FALSE(outcome.signal);
        EXPECT_EQ(outcome.error, error);
    }
}

TEST(IrpRender, aToggleKeepsItsValueFromOnePressToTheNext)
{
    const Protocol rc5 = parsed(kRc5);
    RenderOutcome first = rc5.render(Values{{"D", 0}, {"F", 1}});
    ASSERT_TRUE(first.signal);
    EXPECT_EQ(first.memory, (Values{{"T", 1}}));
    Values next{{"D", 0}, {"F", 1}};
    next.insert(next.end(), first.memory.begin(), first.memory.end());
    const RenderOutcome second = rc5.render(next);
    ASSERT_TRUE(second.signal);
    EXPECT_EQ(second.memory, (Values{{"T", 0}}));
    EXPECT_NE(second.signal->repeat, first.signal->repeat); // the toggle bit differs
    const auto decoded = rc5.decode(*second.signal);
    ASSERT_EQ(decoded.size(), 1u);
    EXPECT_EQ(decoded[0], (Values{{"D", 0}, {"F", 1}, {"T", 1}}));
}

// The value of an expression, read back from the 32 bits it renders as.
std::int64_t valueOf(const std::string& expression, const Values& values = {})
{
    const std::string irp = "{38k,10,msb}<1,-1|1,-2>(V:32,1,-100){V=" + expression + "}";
    const auto result = Protocol::parse(irp);
    if (!result.protocol) {
        ADD_FAILURE() << expression << ": " << result.error.text();
        return -1;
    }
    Values used; // the values of the names the expression has
    for (const auto& value : values)
        for (const ParameterSpec& spec : result.protocol->parameters())
            if (spec.name == value.first)
                used.push_back(value);
    const RenderOutcome outcome = result.protocol->render(used);
    if (!outcome.signal) {
        ADD_FAILURE() << expression << ": " << outcome.error;
        return -1;
    }
    std::uint32_t v = 0;
    for (int i = 0; i < 32; ++i)
        v = v << 1 | (outcome.signal->intro[static_cast<std::size_t>(2 * i + 1)] == 20 ? 1u : 0u);
    return v;
}

TEST(IrpExpression, operatorsBitFieldsAndTheirPrecedence)
{
    const Values dsf{{"D", 0xAB}, {"S", 0x0F}, {"F", 1}};
    const std::vector<std::tuple<const char*, std::int64_t, Values>> cases{
        {"1+2*3", 7, {}},          {"10-3*2", 4, {}},        {"17/5", 3, {}},
        {"17%5", 2, {}},           {"2**10", 1024, {}},      {"2**3**2", 512, {}}, // right to left
        {"1<<2+1", 8, {}}, // shifts below sums
        {"0x80>>3", 16, {}},       {"6&3|8", 10, {}},        {"7^2", 5, {}},
        {"6&3^1", 3, {}}, // & above ^
        {"#255", 8, {}},           {"#(D^F)", 4, dsf},       {"(-1):8", 255, {}},
        {"-1:8", 0xFFFFFFFF, {}}, // a bit field binds before a minus
        {"~D:8", 0x54, dsf},       {"~D", 0xFFFFFF54, dsf},  {"D:4:4", 0xA, dsf},
        {"D:4", 0xB, dsf},         {"F:-8", 0x80, dsf},      {"D:-4:4", 0x5, dsf},
        {"D::4", 0xA, dsf},        {"(D^S^F):8", 0xA5, dsf}, {"D>3?1:2", 1, dsf},
        {"D==0xAB&&F!=0", 1, dsf}, {"!D", 0, dsf},           {"0b101", 5, {}},
        {"-(3-5)", 2, {}},
    };
    for (const auto& [text, expected, values] : cases)
        EXPECT_EQ(valueOf(text, values), expected) << text;
}

TEST(IrpRender, repeatCountsVariationsAndExtents)
{
    // Three copies, then two before the repeat and one in it.
    const IrSignal counted = rendered(parsed("{38k,100}<1,-1|1,-2>((1,-1)3,(2,-2)2+)"), {});
    EXPECT_EQ(counted.intro, (Durations{100, 100, 100, 100, 100, 100, 200, 200, 200, 200}));
    EXPECT_EQ(counted.repeat, (Durations{200, 200}));
    EXPECT_TRUE(counted.ending.empty());
    // What follows the repeating stream is the ending.
    const IrSignal ended = rendered(parsed("{38k,100}<1,-1|1,-2>(3,-1,(1,-1)*,5,-5)"), {});
    EXPECT_EQ(ended.intro, (Durations{300, 100}));
    EXPECT_EQ(ended.repeat, (Durations{100, 100}));
    EXPECT_EQ(ended.ending, (Durations{500, 500}));
    // A variation: the first alternative in the intro, the second in the repeat, the third in
    // the ending (a published definition with a three-way variation).
    const Protocol ortek = parsed("{38.6k,480}<1,-1|-1,1>([P=0][P=1][P=2],4,-1,D:5,P:2,F:6,C:4,"
                                  "-48m)+{C=3+#D+#P+#F}[D:0..31,F:0..63]");
    const IrSignal varied = rendered(ortek, {{"D", 1}, {"F", 2}});
    EXPECT_FALSE(varied.intro.empty());
    EXPECT_NE(varied.intro, varied.repeat);
    EXPECT_NE(varied.repeat, varied.ending);
    const auto back = ortek.decode(varied);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0], (Values{{"D", 1}, {"F", 2}}));
    // A bit spec whose symbols are bit fields of the one around it; a duration worked out from
    // an expression (20 units after A's bits, joining the last bit's space).
    const IrSignal nested =
        rendered(parsed("{38k,10}<1,-1|1,-2>(<0:1|1:1>(A:2),-(A*10),1,-5)"), {{"A", 2}});
    EXPECT_EQ(nested.intro, (Durations{10, 10, 10, 220, 10, 50}));
    // Periods of the carrier and microseconds; a space up to an extent after the first mark.
    const IrSignal units = rendered(parsed("{40k,2p}<1,-1|1,-2>(1,-25u,1m,^5000u)"), {});
    EXPECT_EQ(units.intro, (Durations{50, 25, 1000, 5000 - 1075}));
}

// --- Decoding ----------------------------------------------------------------------------

struct Space {
    const char* name;
    const char* irp;
    std::vector<std::pair<const char*, std::int64_t>> ranges; // each parameter's 0..max
    // How far a capture's durations may stray: Nokia's symbols lie 169 us apart, so a
    // duration moved by more than half that is another symbol.
    double jitterShare = 0.1;
    int jitterMicros = 60;
};

std::vector<Space> spaces()
{
    return {
        {"NEC1", kNec1, {{"D", 255}, {"S", 255}, {"F", 255}}},
        {"NEC2", kNec2, {{"D", 255}, {"S", 255}, {"F", 255}}},
        {"NECx2", kNecx2, {{"D", 255}, {"S", 255}, {"F", 255}}},
        {"RC5", kRc5, {{"D", 31}, {"F", 127}, {"T", 1}}},
        {"RC6", kRc6, {{"D", 255}, {"F", 255}, {"T", 1}}},
        {"Sony12", kSony12, {{"D", 31}, {"F", 127}}},
        {"Sony15", kSony15, {{"D", 255}, {"F", 127}}},
        {"Sony20", kSony20, {{"D", 31}, {"S", 255}, {"F", 127}}},
        {"JVC", kJvc, {{"D", 255}, {"F", 255}}},
        {"Denon", kDenon, {{"D", 31}, {"F", 255}}},
        {"Panasonic", kPanasonic, {{"D", 255}, {"S", 255}, {"F", 255}}},
        {"Kaseikyo", kKaseikyo, {{"M", 255}, {"N", 255}, {"D", 15}, {"S", 255}, {"F", 255}}},
        {"RCA", kRca, {{"D", 15}, {"F", 255}}},
        {"Nokia32", kNokia32, {{"D", 255}, {"S", 255}, {"X", 255}, {"F", 255}}, 0.05, 30},
    };
}

// Under the sanitizers every step is many times slower: there fewer values are drawn.
#ifdef TAVREL_SANITIZED
constexpr std::int64_t kWhole = 1024;
constexpr int kDrawn = 300;
#else
constexpr std::int64_t kWhole = 8192;
constexpr int kDrawn = 3000;
#endif

// Every combination where the space is small (up to 2^13), else the ends and random values.
std::vector<Values> samples(const Space& space, std::mt19937& random)
{
    std::int64_t combinations = 1;
    for (const auto& [name, max] : space.ranges)
        combinations *= max + 1;
    std::vector<Values> out;
    if (combinations <= kWhole) {
        for (std::int64_t k = 0; k < combinations; ++k) {
            Values values;
            std::int64_t rest = k;
            for (const auto& [name, max] : space.ranges) {
                values.emplace_back(name, rest % (max + 1));
                rest /= max + 1;
            }
            out.push_back(values);
        }
        return out;
    }
    for (int k = 0; k < kDrawn; ++k) {
        Values values;
        for (const auto& [name, max] : space.ranges) {
            const std::int64_t v =
                k == 0 ? 0
                : k == 1
                    ? max
                    : static_cast<std::int64_t>(random() % static_cast<std::uint32_t>(max + 1));
            values.emplace_back(name, v);
        }
        out.push_back(values);
    }
    return out;
}

// The values in the protocol's order, as the decoder gives them.
Values ordered(const Protocol& protocol, const Values& values)
{
    Values out;
    for (const ParameterSpec& spec : protocol.parameters())
        for (const auto& value : values)
            if (value.first == spec.name)
                out.push_back(value);
    return out;
}

TEST(IrpDecode, whatIsRenderedDecodesToTheSameNumbers)
{
    std::mt19937 random(29);
    for (const Space& space : spaces()) {
        SCOPED_TRACE(space.name);
        const Protocol protocol = parsed(space.irp);
        int wrong = 0;
        for (const Values& values : samples(space, random)) {
            const IrSignal signal = rendered(protocol, values);
            const auto decoded = protocol.decode(signal);
            if ((decoded.size() != 1 || decoded[0] != ordered(protocol, values)) && wrong++ < 3) {
                std::string text;
                for (const auto& [n, v] : values)
                    text += " " + n + "=" + std::to_string(v);
                ADD_FAILURE() << "not decoded back:" << text << " (" << decoded.size()
                              << " decodes)";
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

// A capture's durations: the intro, `repeats` repeats, the ending, each duration moved by up to
// the space's share and microseconds (10 % and 60 us), and a last space of 0 (the capture
// stopped there).
IrSignal jittered(const IrSignal& signal, int repeats, const Space& space, std::mt19937& random)
{
    IrSignal capture;
    capture.carrierHz = signal.carrierHz;
    capture.intro = signal.press(static_cast<std::size_t>(repeats));
    std::uniform_real_distribution<double> share(-space.jitterShare, space.jitterShare);
    std::uniform_int_distribution<int> micros(-space.jitterMicros, space.jitterMicros);
    for (std::uint32_t& d : capture.intro) {
        const double moved = d * (1 + share(random)) + micros(random);
        d = static_cast<std::uint32_t>(std::max(1.0, moved));
    }
    capture.intro.back() = 0;
    return capture;
}

TEST(IrpDecode, aJitteredCaptureOfSeveralFramesDecodes)
{
    std::mt19937 random(4711);
    for (const Space& space : spaces()) {
        SCOPED_TRACE(space.name);
        const Protocol protocol = parsed(space.irp);
        int wrong = 0;
        for (int k = 0; k < 300; ++k) {
            Values values;
            for (const auto& [name, max] : space.ranges)
                values.emplace_back(name, static_cast<std::int64_t>(
                                              random() % static_cast<std::uint32_t>(max + 1)));
            const IrSignal capture = jittered(rendered(protocol, values), k % 4 + 1, space, random);
            const auto decoded = protocol.decode(capture);
            if ((decoded.size() != 1 || decoded[0] != ordered(protocol, values)) && wrong++ < 3) {
                std::string text;
                for (const auto& [n, v] : values)
                    text += " " + n + "=" + std::to_string(v);
                text += ":";
                for (const std::uint32_t d : capture.intro)
                    text += " " + std::to_string(d);
                ADD_FAILURE() << "capture " << k << " not decoded (" << decoded.size()
                              << "):" << text;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(IrpDecode, aFlippedCheckBitIsRefused)
{
    // Each case: the protocol, the values, where in the intro (a duration's index) a check
    // field's bit lies, and the two spaces a bit may have there.
    struct Case {
        const char* name;
        const char* irp;
        Values values;
        std::vector<std::size_t> checkBits; // durations of the intro that are a check's bits
        std::uint32_t zero, one;
    };
    std::vector<std::size_t> necComplement; // ~F: bits 24..31 after the lead-in
    for (std::size_t bit = 24; bit < 32; ++bit)
        necComplement.push_back(2 + 2 * bit + 1);
    std::vector<std::size_t> denonSecond; // the second frame's ~F and its 3:2
    for (std::size_t bit = 5; bit < 15; ++bit)
        denonSecond.push_back(32 + 2 * bit + 1);
    std::vector<std::size_t> panasonicXor; // the last byte
    for (std::size_t bit = 40; bit < 48; ++bit)
        panasonicXor.push_back(2 + 2 * bit + 1);
    std::vector<std::size_t> kaseikyoChecks; // X, the vendor's parity, and G
    for (const std::size_t bit : {16u, 17u, 18u, 19u, 40u, 41u, 42u, 43u, 44u, 45u, 46u, 47u})
        kaseikyoChecks.push_back(2 + 2 * bit + 1);
    std::vector<std::size_t> rcaComplement; // ~D and ~F after D:4 and F:8
    for (std::size_t bit = 12; bit < 24; ++bit)
        rcaComplement.push_back(2 + 2 * bit + 1);
    const std::vector<Case> cases{
        {"NEC1", kNec1, {{"D", 4}, {"F", 8}}, necComplement, 564, 1692},
        {"NEC2", kNec2, {{"D", 0}, {"F", 255}}, necComplement, 564, 1692},
        {"Denon", kDenon, {{"D", 9}, {"F", 77}}, denonSecond, 792, 1848},
        {"Panasonic", kPanasonic, {{"D", 160}, {"S", 1}, {"F", 61}}, panasonicXor, 432, 1296},
        {"Kaseikyo",
         kKaseikyo,
         {{"M", 3}, {"N", 1}, {"D", 1}, {"S", 17}, {"F", 99}},
         kaseikyoChecks,
         432,
         1296},
        {"RCA", kRca, {{"D", 5}, {"F", 200}}, rcaComplement, 920, 1840},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Protocol protocol = parsed(c.irp);
        const IrSignal signal = rendered(protocol, c.values);
        ASSERT_EQ(protocol.decode(signal).size(), 1u);
        for (const std::size_t at : c.checkBits) {
            IrSignal flipped = signal;
            for (Durations* part : {&flipped.intro, &flipped.repeat}) {
                if (part->size() <= at)
                    continue; // NEC1's ditto
                std::uint32_t& space = (*part)[at];
                ASSERT_TRUE(space == c.zero || space == c.one) << at;
                space = space == c.zero ? c.one : c.zero;
            }
            EXPECT_TRUE(protocol.decode(flipped).empty()) << "bit at " << at;
            // A capture of the flipped frame alone is refused as well.
            IrSignal capture;
            capture.carrierHz = flipped.carrierHz;
            capture.intro = flipped.intro;
            EXPECT_TRUE(protocol.decode(capture).empty()) << "bit at " << at;
        }
    }
}

TEST(IrpDecode, kaseikyoWithPanasonicsVendorIsPanasonic)
{
    const Protocol kaseikyo = parsed(kKaseikyo);
    const Protocol panasonic = parsed(kPanasonic);
    const IrSignal signal =
        rendered(kaseikyo, {{"M", 2}, {"N", 32}, {"D", 10}, {"S", 3}, {"F", 61}});
    EXPECT_EQ(signal, rendered(panasonic, {{"D", 160}, {"S", 3}, {"F", 61}}));
    ASSERT_EQ(panasonic.decode(signal).size(), 1u);
    EXPECT_EQ(panasonic.decode(signal)[0], (Values{{"D", 160}, {"S", 3}, {"F", 61}}));
}

TEST(IrpDecode, theCarrierTheFramesAndTheTolerancesCount)
{
    const Protocol nec1 = parsed(kNec1);
    const Protocol nec2 = parsed(kNec2);
    IrSignal signal = rendered(nec1, {{"D", 1}, {"F", 2}});
    // A frame and three dittos as one capture; a frame alone is NEC1 as well as NEC2.
    IrSignal capture;
    capture.intro = signal.press(3);
    ASSERT_EQ(nec1.decode(capture).size(), 1u);
    EXPECT_TRUE(nec2.decode(capture).empty());
    capture.intro = signal.intro;
    EXPECT_EQ(nec1.decode(capture).size(), 1u);
    EXPECT_EQ(nec2.decode(capture).size(), 1u);
    // Another carrier is another protocol; one that is not stated is not held against it.
    IrSignal other = signal;
    other.carrierHz = 56000;
    EXPECT_TRUE(nec1.decode(other).empty());
    other.carrierHz.reset();
    EXPECT_EQ(nec1.decode(other).size(), 1u);
    // A mark 40 % too long is beyond the tolerance; 25 % is within it, and so is 90 us off
    // a short one.
    for (const auto& [factor, plus, decodes] : std::vector<std::tuple<double, int, bool>>{
             {1.4, 0, false}, {1.25, 0, true}, {1.0, 90, true}, {1.0, 250, false}}) {
        IrSignal moved = signal;
        moved.intro[2] = static_cast<std::uint32_t>(moved.intro[2] * factor + plus);
        EXPECT_EQ(nec1.decode(moved).size(), decodes ? 1u : 0u) << factor << " " << plus;
    }
    // Sent as a repeat alone, as a Pronto code without a once part: NEC2's frame, JVC's
    // lead-in and frame.
    IrSignal repeatOnly;
    repeatOnly.carrierHz = 38400;
    repeatOnly.repeat = rendered(nec2, {{"D", 1}, {"F", 2}}).intro;
    ASSERT_EQ(nec2.decode(repeatOnly).size(), 1u);
    EXPECT_EQ(nec2.decode(repeatOnly)[0], (Values{{"D", 1}, {"S", 254}, {"F", 2}}));
    const Protocol jvc = parsed(kJvc);
    repeatOnly.carrierHz = 38000;
    repeatOnly.repeat = rendered(jvc, {{"D", 3}, {"F", 9}}).intro;
    EXPECT_EQ(jvc.decode(repeatOnly).size(), 1u);
    repeatOnly.repeat.resize(repeatOnly.repeat.size() - 2); // no closing mark
    repeatOnly.repeat.back() = 0;
    EXPECT_TRUE(jvc.decode(repeatOnly).empty());
    // A frame cut short is not decoded.
    IrSignal cut;
    cut.intro.assign(signal.intro.begin(), signal.intro.begin() + 41);
    cut.intro.push_back(0);
    EXPECT_TRUE(nec1.decode(cut).empty());
}

// --- Parsing -----------------------------------------------------------------------------

TEST(IrpParse, theGeneralSpecAndTheParameterSpecsAreRead)
{
    const Protocol rc5 = parsed(kRc5);
    EXPECT_DOUBLE_EQ(rc5.carrierHz(), 36000);
    ASSERT_EQ(rc5.parameters().size(), 3u);
    EXPECT_EQ(rc5.parameters()[2].name, "T");
    EXPECT_TRUE(rc5.parameters()[2].memory);
    EXPECT_EQ(rc5.parameters()[1].max, 127);
    const Protocol nec1 = parsed(kNec1);
    EXPECT_EQ(nec1.parameters()[1].defaultText, "255-D");
    EXPECT_TRUE(nec1.parameters()[1].hasDefault);
    EXPECT_FALSE(nec1.parameters()[0].hasDefault);
    // Without parameter specs every free name is a parameter; comments are skipped.
    const Protocol bare = parsed("{38k,1} /* a unit of 1 us */ <1,-1|1,-3>(A:4,B:4,1,-9)");
    ASSERT_EQ(bare.parameters().size(), 2u);
    EXPECT_EQ(bare.parameters()[0].name, "A");
}

TEST(IrpParse, errorsNameThePlaceAndWhatWasExpected)
{
    struct Case {
        const char* text;
        std::size_t column;
        const char* message; // the start of the message
    };
    const std::vector<Case> cases{
        {"", 1, "expected '{' to begin the general spec"},
        {"{38k,564", 9, "expected ',' or '}' to end the general spec"},
        {"{38k,564}<1,-1|1,-3>", 21, "expected '(' to begin the IR stream"},
        {"{38k,564}<1,-1|1,-3>(16,-8,D:8", 31, "expected ',' or ')'"},
        {"{38k,564}<1,-1|1,-3>(16,-8,D:8,Q:8)[D:0..255]", 32, "unknown name \"Q\""},
        {"{38k,564}<1,-1>(16,D:8)", 16, "expected a bit spec of at least two symbols"},
        {"{38k,564}<1,-1|1,-3>(16,D:8)[D:5..2]", 30, "expected a range whose end"},
        {"{38k,564}<1,-1|1,-3>(16,D:8)[D:0..255", 38, "expected ',' or ']'"},
        {"{38k,564}<1,-1|1,-3>((16,D:8)*,(1)+)[D:0..255]", 47, "expected one repeating"},
        {"{38k,564}<1,-1|1,-3>(16,D:8,#)[D:0..255]", 29, "expected a duration, a bit field"},
        {"{38k,564}<1,-1|1,-3>(16,D:8)x", 29, "expected the end of the protocol"},
        {"{38k,564}<1,-1|1,-3>(16,16x)", 27, "expected a unit (u, m, p)"},
        {"{38k,564}<1,-1|1,-3>(16,D:8){A=B,B=A}", 30, "definition of \"A\" refers to itself"},
        {"{38k,564}<1,-1|1,-3>(16,D:8)3", 29, ""},
        {"{38k,564}<1,-1|1,-3>(16,D:8)999", 29, "expected a repeat count up to 256"},
        {"{38k,msb,564,10}<1,-1|1,-3>(1)", 14, "expected one unit only"},
        {"{38k,564}<1,-1|1,-3>(16,D:8,99999999999999999999:8)", 29, "expected a number below"},
        {"{38k,564}<1,-1|1,-3>(16,\nD:8 E:8)", 5, "expected ',' or ')'"},
    };
    for (const Case& c : cases) {
        const auto result = Protocol::parse(c.text);
        if (*c.message == '\0') {
            EXPECT_TRUE(result.protocol) << c.text << ": " << result.error.text();
            continue;
        }
        ASSERT_FALSE(result.protocol) << c.text;
        EXPECT_EQ(result.error.column, c.column) << c.text << ": " << result.error.text();
        EXPECT_EQ(result.error.message.rfind(c.message, 0), 0u)
            << c.text << ": " << result.error.text();
    }
    const auto twoLines = Protocol::parse("{38k,564}<1,-1|1,-3>(16,\nD:8 E:8)");
    EXPECT_EQ(twoLines.error.line, 2u);
    EXPECT_EQ(twoLines.error.text(), "line 2, column 5: expected ',' or ')' but found 'E'");
}

TEST(IrpParse, anyTextEndsInTimeWithAProtocolOrAnError)
{
    // Deep nesting and long texts are refused, never overflow the stack.
    std::string deep = "{38k,1}<1,-1|1,-3>";
    for (int i = 0; i < 5000; ++i)
        deep += "(";
    EXPECT_FALSE(Protocol::parse(deep).protocol);
    std::string expr = "{38k,1}<1,-1|1,-3>(A:8){A=";
    for (int i = 0; i < 5000; ++i)
        expr += "-";
    expr += "1}";
    EXPECT_FALSE(Protocol::parse(expr).protocol);
    // Huge repeats are bounded: nested counts give at most kMaxDurations per part.
    const auto big = Protocol::parse("{38k,1}<1,-1|1,-3>((((1,-1)256)256)256)");
    ASSERT_TRUE(big.protocol);
    const RenderOutcome outcome = big.protocol->render({});
    EXPECT_FALSE(outcome.signal);
    EXPECT_NE(outcome.error.find("durations"), std::string::npos) << outcome.error;
    // Repeats of what sends nothing, and definitions that double at each step, end early.
    const auto idle = Protocol::parse("{38k,1}<1,-1|1,-3>(((((A=1)256)256)256)256,1,-1)");
    ASSERT_TRUE(idle.protocol);
    EXPECT_NE(idle.protocol->render({}).error.find("steps"), std::string::npos);
    std::string doubling = "{38k,1}<1,-1|1,-3>(V0:8,1,-1){";
    for (int i = 0; i < 40; ++i)
        doubling += "V" + std::to_string(i) + "=V" + std::to_string(i + 1) + "+V" +
                    std::to_string(i + 1) + ",";
    doubling += "V40=1}";
    const auto doubled = Protocol::parse(doubling);
    ASSERT_TRUE(doubled.protocol) << doubled.error.text();
    EXPECT_NE(doubled.protocol->render({}).error.find("steps"), std::string::npos);
    // A division by zero is an error, not a crash.
    const auto divide = Protocol::parse("{38k,1}<1,-1|1,-3>(A:8,1,-1){A=4/(B-B)}[B:0..1=0]");
    ASSERT_TRUE(divide.protocol);
    EXPECT_EQ(divide.protocol->render({}).error, "division by zero");
}

} // namespace
} // namespace tavrel::irp
