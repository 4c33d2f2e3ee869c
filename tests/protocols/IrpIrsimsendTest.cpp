// The IRP engine against an independent renderer: for each published definition a LIRC remote
// can describe, a remote with the protocol's timing and codes of random numbers, each code's
// bits laid out here from the definition's bit fields, sent by LIRC's irsimsend as a key held
// for two frames. Its pulses and spaces are the engine's first frame and repeat, to the
// microsecond.
#include "Irsimsend.h"
#include "TempDir.h"
#include "protocols/LircCodes.h"
#include "protocols/irp/Irp.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace tavrel::irp {
namespace {

using test::Field;

using Lookup = std::function<std::uint64_t(const char*)>;

struct Remote {
    const char* name;
    const char* irp;
    std::string timing; // the remote's lines besides name, bits and codes
    bool lsbFirst;      // the order each field's bits are sent in
    std::vector<std::pair<const char*, std::int64_t>> ranges; // each parameter's 0..max
    std::function<std::vector<Field>(const Lookup&)> fields;
    bool rc6 = false; // LIRC writes RC6 bits inverted, the trailer bit marked by a mask
};

std::vector<Remote> remotes()
{
    const std::string nec = "  one 564 1692\n  zero 564 564\n  ptrail 564\n  gap 108000\n";
    const std::string necLead = "  flags SPACE_ENC|CONST_LENGTH\n  header 9024 4512\n";
    auto necFields = [](const Lookup& v) {
        return std::vector<Field>{{v("D"), 8}, {v("S"), 8}, {v("F"), 8}, {~v("F"), 8}};
    };
    const std::string sony = "  flags SPACE_ENC|CONST_LENGTH\n  header 2400 600\n"
                             "  one 1200 600\n  zero 600 600\n  gap 45000\n";
    const std::string rc6 = "  flags RC6|CONST_LENGTH\n  header 2664 888\n  one 444 444\n"
                            "  zero 444 444\n  gap 107000\n";
    return {
        // NEC1's ditto is LIRC's repeat line.
        {"NEC1",
         "{38.4k,564}<1,-1|1,-3>(16,-8,D:8,S:8,F:8,~F:8,1,^108m,(16,-4,1,^108m)*)"
         "[D:0..255,S:0..255=255-D,F:0..255]",
         necLead + nec + "  repeat 9024 2256\n",
         true,
         {{"D", 255}, {"S", 255}, {"F", 255}},
         necFields},
        {"NEC2",
         "{38.4k,564}<1,-1|1,-3>(16,-8,D:8,S:8,F:8,~F:8,1,^108m)+"
         "[D:0..255,S:0..255=255-D,F:0..255]",
         necLead + nec,
         true,
         {{"D", 255}, {"S", 255}, {"F", 255}},
         necFields},
        {"NECx2",
         "{38.4k,564}<1,-1|1,-3>(8,-8,D:8,S:8,F:8,~F:8,1,^108m)+[D:0..255,S:0..255=D,F:0..255]",
         "  flags SPACE_ENC|CONST_LENGTH\n  header 4512 4512\n" + nec,
         true,
         {{"D", 255}, {"S", 255}, {"F", 255}},
         necFields},
        {"Sony12",
         "{40k,600}<1,-1|2,-1>(4,-1,F:7,D:5,^45m)+[D:0..31,F:0..127]",
         sony,
         true,
         {{"D", 31}, {"F", 127}},
         [](const Lookup& v) {
             return std::vector<Field>{{v("F"), 7}, {v("D"), 5}};
         }},
        {"Sony15",
         "{40k,600}<1,-1|2,-1>(4,-1,F:7,D:8,^45m)+[D:0..255,F:0..127]",
         sony,
         true,
         {{"D", 255}, {"F", 127}},
         [](const Lookup& v) {
             return std::vector<Field>{{v("F"), 7}, {v("D"), 8}};
         }},
        {"Sony20",
         "{40k,600}<1,-1|2,-1>(4,-1,F:7,D:5,S:8,^45m)+[D:0..31,S:0..255,F:0..127]",
         sony,
         true,
         {{"D", 31}, {"S", 255}, {"F", 127}},
         [](const Lookup& v) {
             return std::vector<Field>{{v("F"), 7}, {v("D"), 5}, {v("S"), 8}};
         }},
        // JVC as the older published form gives its gap, a fixed space of 45 units; the lead-in
        // before the first frame only.
        {"JVC",
         "{38k,525}<1,-1|1,-3>(16,-8,(D:8,F:8,1,-45)+)[D:0..255,F:0..255]",
         "  flags SPACE_ENC|NO_HEAD_REP\n  header 8400 4200\n  one 525 1575\n  zero 525 525\n"
         "  ptrail 525\n  gap 23625\n",
         true,
         {{"D", 255}, {"F", 255}},
         [](const Lookup& v) {
             return std::vector<Field>{{v("D"), 8}, {v("F"), 8}};
         }},
        // RC5's start bit is the remote's lead pulse, its toggle fixed within a press.
        {"RC5",
         "{36k,msb,889}<1,-1|-1,1>((1:1,~F:1:6,T:1,D:5,F:6,^114m)*,T=1-T)"
         "[D:0..31,F:0..127,T@:0..1=0]",
         "  flags RC5|CONST_LENGTH\n  one 889 889\n  zero 889 889\n  plead 889\n  gap 114000\n",
         false,
         {{"D", 31}, {"F", 127}, {"T", 1}},
         [](const Lookup& v) {
             return std::vector<Field>{{~v("F") >> 6, 1}, {v("T"), 1}, {v("D"), 5}, {v("F"), 6}};
         }},
        {"RC6",
         "{36k,444,msb}<-1,1|1,-1>((6,-2,1:1,0:3,<-2,2|2,-2>(T:1),D:8,F:8,^107m)*,T=1-T)"
         "[D:0..255,F:0..255,T@:0..1=0]",
         rc6,
         false,
         {{"D", 255}, {"F", 255}, {"T", 1}},
         [](const Lookup& v) {
             return std::vector<Field>{{1, 1}, {0, 3}, {v("T"), 1}, {v("D"), 8}, {v("F"), 8}};
         },
         true},
        {"Panasonic",
         "{37k,432}<1,-1|1,-3>(8,-4,2:8,32:8,D:8,S:8,F:8,(D^S^F):8,1,-173)+"
         "[D:0..255,S:0..255,F:0..255]",
         "  flags SPACE_ENC\n  header 3456 1728\n  one 432 1296\n  zero 432 432\n"
         "  ptrail 432\n  gap 74736\n",
         true,
         {{"D", 255}, {"S", 255}, {"F", 255}},
         [](const Lookup& v) {
             return std::vector<Field>{{2, 8},      {32, 8},     {v("D"), 8},
                                       {v("S"), 8}, {v("F"), 8}, {v("D") ^ v("S") ^ v("F"), 8}};
         }},
    };
}

TEST(IrpIrsimsend, theRenderedDurationsAreLircs)
{
    // LIRC's tools are among what `make test` installs: without them this test has no oracle.
    ASSERT_TRUE(test::haveIrsimsend()) << "irsimsend (Debian package lirc) is not installed";
    constexpr int kCodes = 40;
    test::TempDir dir;
    std::mt19937 random(2903);
    for (const Remote& remote : remotes()) {
        SCOPED_TRACE(remote.name);
        auto parsed = Protocol::parse(remote.irp);
        ASSERT_TRUE(parsed.protocol) << parsed.error.text();
        const Protocol& protocol = *parsed.protocol;
        std::vector<Values> made;
        std::string codes;
        int bits = 0;
        for (int k = 0; k < kCodes; ++k) {
            Values values;
            for (const auto& [name, max] : remote.ranges) {
                // The ends of each range first, then anything in it.
                const std::int64_t value =
                    k == 0 ? 0
                    : k == 1
                        ? max
                        : static_cast<std::int64_t>(random() % static_cast<std::uint32_t>(max + 1));
                values.emplace_back(name, value);
            }
            const Lookup value = [&](const char* name) -> std::uint64_t {
                for (const auto& [n, v] : values)
                    if (n == name)
                        return static_cast<std::uint64_t>(v);
                return 0;
            };
            auto [code, count] = test::lircCode(remote.fields(value), remote.lsbFirst);
            bits = count;
            if (remote.rc6)
                code ^= (std::uint64_t{1} << bits) - 1;
            codes += test::lircCodeLine(k, code);
            made.push_back(values);
        }
        const std::string conf = test::lircRemote(bits, remote.timing, remote.rc6, codes);

        const auto sent = test::irsimsend(dir, conf, 5000, 2);
        ASSERT_EQ(sent.size(), made.size() * 2);
        int wrong = 0;
        for (std::size_t k = 0; k < made.size(); ++k) {
            const RenderOutcome outcome = protocol.render(made[k]);
            ASSERT_TRUE(outcome.signal) << outcome.error;
            const IrSignal& signal = *outcome.signal;
            // The first frame (the intro, or the repeat where the protocol has no intro), then
            // one repeat.
            Durations ours = signal.intro.empty() ? signal.repeat : signal.intro;
            ours.insert(ours.end(), signal.repeat.begin(), signal.repeat.end());
            Durations lirc = sent[2 * k];
            lirc.insert(lirc.end(), sent[2 * k + 1].begin(), sent[2 * k + 1].end());
            if (ours != lirc && wrong++ < 3) {
                const std::string both = test::bothDurations(ours, lirc);
                ADD_FAILURE() << "code " << k << " (ours/LIRC's):" << both;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

} // namespace
} // namespace tavrel::irp
