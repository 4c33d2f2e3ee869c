// The renderer against an independent one: for each protocol a LIRC remote can describe, a
// remote with the protocol's timing and codes of random numbers, each code's bits laid out
// here from the protocol's published bit fields, sent by LIRC's irsimsend as a key held for
// two frames. Its pulses and spaces are the rendered first frame and repeat.
#include "Irsimsend.h"
#include "TempDir.h"
#include "protocols/Decode.h"
#include "protocols/LircCodes.h"
#include "protocols/Render.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace tavrel {
namespace {

using test::Field;

using Numbers = std::vector<RenderParam>;

struct Remote {
    const char* protocol;
    std::string timing; // the remote's lines besides name, bits and codes
    bool lsbFirst;      // the order each field's bits are sent in
    int frames;         // what irsimsend sends of one key: 2 for the first frame and a repeat
    std::vector<std::pair<const char*, std::uint32_t>> ranges; // each number's 0..max
    std::function<std::vector<Field>(const std::function<std::uint64_t(const char*)>&)> fields;
    bool rc6 = false; // LIRC writes RC6 bits inverted, the trailer bit marked by a mask
};

std::vector<Remote> remotes()
{
    const std::string nec = "  one 564 1692\n  zero 564 564\n  ptrail 564\n  gap 108000\n"
                            "  frequency 38400\n";
    const std::string necLead = "  flags SPACE_ENC|CONST_LENGTH\n  header 9024 4512\n";
    const std::string necxLead = "  flags SPACE_ENC|CONST_LENGTH\n  header 4512 4512\n";
    auto necFields = [](const auto& v) {
        return std::vector<Field>{{v("D"), 8}, {v("S"), 8}, {v("F"), 8}, {~v("F"), 8}};
    };
    const std::string sony = "  flags SPACE_ENC|CONST_LENGTH\n  header 2400 600\n"
                             "  one 1200 600\n  zero 600 600\n  gap 45000\n  frequency 40000\n";
    const std::string rc6 = "  flags RC6|CONST_LENGTH\n  header 2664 888\n  one 444 444\n"
                            "  zero 444 444\n  gap 107000\n  frequency 36000\n";
    return {
        // NEC1's ditto is LIRC's repeat line.
        {"NEC1",
         necLead + nec + "  repeat 9024 2256\n",
         true,
         2,
         {{"D", 255}, {"S", 255}, {"F", 255}},
         necFields},
        {"NEC2", necLead + nec, true, 2, {{"D", 255}, {"S", 255}, {"F", 255}}, necFields},
        // NECx1's ditto carries a bit of D, which no repeat line of LIRC's sends.
        {"NECx1", necxLead + nec, true, 1, {{"D", 255}, {"S", 255}, {"F", 255}}, necFields},
        {"NECx2", necxLead + nec, true, 2, {{"D", 255}, {"S", 255}, {"F", 255}}, necFields},
        {"Samsung32",
         necxLead + nec,
         true,
         2,
         {{"D", 255}, {"F", 255}},
         [](const auto& v) {
             return std::vector<Field>{{v("D"), 8}, {v("D"), 8}, {v("F"), 8}, {~v("F"), 8}};
         }},
        {"Sony12",
         sony,
         true,
         2,
         {{"D", 31}, {"F", 127}},
         [](const auto& v) {
             return std::vector<Field>{{v("F"), 7}, {v("D"), 5}};
         }},
        {"Sony15",
         sony,
         true,
         2,
         {{"D", 255}, {"F", 127}},
         [](const auto& v) {
             return std::vector<Field>{{v("F"), 7}, {v("D"), 8}};
         }},
        {"Sony20",
         sony,
         true,
         2,
         {{"D", 31}, {"S", 255}, {"F", 127}},
         [](const auto& v) {
             return std::vector<Field>{{v("F"), 7}, {v("D"), 5}, {v("S"), 8}};
         }},
        // The lead-in before the first frame only.
        {"JVC",
         "  flags SPACE_ENC|NO_HEAD_REP\n  header 8400 4200\n  one 525 1575\n  zero 525 525\n"
         "  ptrail 525\n  gap 23625\n  frequency 38000\n",
         true,
         2,
         {{"D", 255}, {"F", 255}},
         [](const auto& v) {
             return std::vector<Field>{{v("D"), 8}, {v("F"), 8}};
         }},
        // RC5's start bit is the remote's lead pulse.
        {"RC5",
         "  flags RC5|CONST_LENGTH\n  one 889 889\n  zero 889 889\n  plead 889\n  gap 114000\n"
         "  frequency 36000\n",
         false,
         2,
         {{"D", 31}, {"F", 127}, {"T", 1}},
         [](const auto& v) {
             return std::vector<Field>{{~v("F") >> 6, 1}, {v("T"), 1}, {v("D"), 5}, {v("F"), 6}};
         }},
        {"RC6",
         rc6,
         false,
         2,
         {{"D", 255}, {"F", 255}, {"T", 1}},
         [](const auto& v) {
             return std::vector<Field>{{1, 1}, {0, 3}, {v("T"), 1}, {v("D"), 8}, {v("F"), 8}};
         },
         true},
        {"RC6-6-32",
         rc6,
         false,
         2,
         {{"D", 255}, {"S", 255}, {"F", 65535}, {"T", 1}},
         [](const auto& v) {
             return std::vector<Field>{{1, 1},      {6, 3},      {v("T"), 1},
                                       {v("D"), 8}, {v("S"), 8}, {v("F"), 16}};
         },
         true},
        {"MCE",
         rc6,
         false,
         2,
         {{"D", 127}, {"S", 255}, {"F", 255}, {"T", 1}},
         [](const auto& v) {
             return std::vector<Field>{{1, 1},      {6, 3},      {0, 1},      {128, 8},
                                       {v("S"), 8}, {v("T"), 1}, {v("D"), 7}, {v("F"), 8}};
         },
         true},
    };
}

// Both sides are whole microseconds from the same units; LIRC works out a constant-length
// frame's gap from the same sums, so nothing is rounded apart.
constexpr std::uint32_t kToleranceMicros = 0;

TEST(RenderIrsimsend, theRenderedDurationsAreLircs)
{
    // LIRC's tools are among what `make test` installs: without them this test has no oracle.
    ASSERT_TRUE(test::haveIrsimsend()) << "irsimsend (Debian package lirc) is not installed";
    constexpr int kCodes = 60;
    test::TempDir dir;
    std::mt19937 random(4711);
    for (const Remote& remote : remotes()) {
        std::vector<Numbers> made;
        std::string codes;
        int bits = 0;
        for (int k = 0; k < kCodes; ++k) {
            Numbers numbers;
            for (const auto& [name, max] : remote.ranges) {
                // The ends of each range first, then anything in it.
                const std::uint32_t value = k == 0 ? 0
                                            : k == 1
                                                ? max
                                                : static_cast<std::uint32_t>(random() % (max + 1));
                numbers.emplace_back(name, value);
            }
            const auto value = [&](const char* name) -> std::uint64_t {
                for (const auto& [n, v] : numbers)
                    if (n == name)
                        return v;
                return 0;
            };
            auto [code, count] = test::lircCode(remote.fields(value), remote.lsbFirst);
            bits = count;
            if (remote.rc6)
                code ^= (std::uint64_t{1} << bits) - 1;
            codes += test::lircCodeLine(k, code);
            made.push_back(numbers);
        }
        const std::string conf = test::lircRemote(bits, remote.timing, remote.rc6, codes);

        const auto sent = test::irsimsend(dir, conf, 5000, remote.frames);
        ASSERT_EQ(sent.size(), made.size() * static_cast<std::size_t>(remote.frames))
            << remote.protocol;
        int wrong = 0;
        for (std::size_t k = 0; k < made.size(); ++k) {
            const RenderResult result = renderCode(remote.protocol, made[k]);
            ASSERT_TRUE(result.code) << remote.protocol << ": " << result.error;
            Durations lirc = sent[k * static_cast<std::size_t>(remote.frames)];
            Durations ours = result.code->intro;
            if (remote.frames == 2) {
                const Durations& again = sent[2 * k + 1];
                lirc.insert(lirc.end(), again.begin(), again.end());
                ours = result.code->press(1);
            }
            bool same = lirc.size() == ours.size();
            for (std::size_t i = 0; same && i < ours.size(); ++i)
                same =
                    ours[i] + kToleranceMicros >= lirc[i] && ours[i] <= lirc[i] + kToleranceMicros;
            if (!same && wrong++ < 3) {
                const std::string both = test::bothDurations(ours, lirc);
                ADD_FAILURE() << remote.protocol << " code " << k << " (ours/LIRC's):" << both;
            }
        }
        EXPECT_EQ(wrong, 0) << remote.protocol;
    }
}

} // namespace
} // namespace tavrel
