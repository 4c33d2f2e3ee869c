// Learning without a receiver: how readings become a code (where it ends, what is kept of a
// key held down), its block and Pronto text, and when two presses agree.
#include "devices/Learn.h"

#include "TestCodes.h"
#include "signal/ProntoConverter.h"

#include <gtest/gtest.h>

namespace tavrel {
namespace {

using namespace std::chrono_literals;
using Kind = Reading::Kind;

Reading pulse(std::uint32_t micros)
{
    return {Kind::Pulse, micros, {}};
}
Reading space(std::uint32_t micros)
{
    return {Kind::Space, micros, {}};
}

// Feeds durations (pulse first) as readings; true when the code completed on the way.
bool feed(CodeCollector& collector, const Durations& durations)
{
    bool complete = false;
    for (std::size_t i = 0; i < durations.size(); ++i)
        complete = collector.take(i % 2 == 0 ? pulse(durations[i]) : space(durations[i]));
    return complete;
}

// NEC1 D=4 F=8 by its definition: 9000/4500 lead-in, 560 us marks, 560/1690 us spaces for
// 0/1, the address, its complement, the command, its complement, least significant bit
// first, a closing mark; the ditto is 9000/2250 and a mark.
Durations necFrame(std::uint8_t device, std::uint8_t command, std::uint32_t gap)
{
    Durations d{9000, 4500};
    for (const std::uint8_t byte :
         {device, static_cast<std::uint8_t>(~device), command, static_cast<std::uint8_t>(~command)})
        for (int bit = 0; bit < 8; ++bit) {
            d.push_back(560);
            d.push_back((byte >> bit) & 1 ? 1690 : 560);
        }
    d.push_back(560);
    d.push_back(gap);
    return d;
}
Durations necDitto(std::uint32_t gap)
{
    return {9000, 2250, 560, gap};
}
Durations joined(std::initializer_list<Durations> parts)
{
    Durations all;
    for (const Durations& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(CodeCollector, dropsTheIdleSpaceBeforeThePressAndEndsAtTheSilence)
{
    CodeCollector collector(100ms);
    EXPECT_FALSE(collector.take(space(2'500'000)));            // the idle time before the press
    EXPECT_FALSE(collector.take({Kind::Timeout, 125000, {}})); // a report before any pulse
    EXPECT_FALSE(collector.silent()); // nothing yet: a silence ends nothing
    EXPECT_FALSE(collector.begun());
    EXPECT_FALSE(feed(collector, {9000, 4500, 560}));
    EXPECT_TRUE(collector.silent());
    // The last space was never reported: the silence stands for it.
    EXPECT_EQ(collector.durations(), (Durations{9000, 4500, 560, 100000}));
}

TEST(CodeCollector, aSpaceOfTheSilenceEndsTheCodeAndIsKeptAsLongAsTheSilence)
{
    CodeCollector collector(100ms);
    EXPECT_FALSE(feed(collector, {9000, 4500, 560, 99999, 560}));
    EXPECT_TRUE(collector.take(space(3'000'000)));
    EXPECT_EQ(collector.durations(), (Durations{9000, 4500, 560, 99999, 560, 100000}));
    // The kernel's timeout report ends a code as well.
    CodeCollector timedOut(100ms);
    feed(timedOut, {560, 560, 560});
    EXPECT_TRUE(timedOut.take({Kind::Timeout, 125000, {}}));
    EXPECT_EQ(timedOut.durations(), (Durations{560, 560, 560, 100000}));
}

TEST(CodeCollector, aKeyHeldDownGivesTheWholePress)
{
    // NEC held: the frame, then dittos every 108 ms, each gap below the silence: all kept.
    const Durations frame = necFrame(4, 8, 40000);
    CodeCollector nec(100ms);
    EXPECT_FALSE(feed(nec, joined({frame, necDitto(96000), necDitto(96000), necDitto(96000)})));
    EXPECT_TRUE(nec.silent());
    EXPECT_EQ(nec.durations(), joined({frame, necDitto(96000), necDitto(96000), necDitto(96000)}));

    // A protocol that repeats its whole frame (Sony12: 2400/600 lead-in, 600 us spaces,
    // 600/1200 us marks), held for four frames: all four, as many Sony devices want three.
    Durations sony{2400, 600};
    for (int bit = 0; bit < 12; ++bit) {
        sony.push_back(bit % 3 == 0 ? 1200 : 600);
        sony.push_back(600);
    }
    sony.back() = 25000;
    // A receiver's jitter leaves the repeats the same code.
    Durations repeat = sony;
    repeat[3] += 40;
    repeat[6] -= 50;
    CodeCollector held(100ms);
    feed(held, joined({sony, repeat, sony, repeat}));
    held.silent();
    EXPECT_EQ(held.durations(), joined({sony, repeat, sony, repeat}));

    // A frame with long spaces inside (7.8 ms, beyond the 6 ms the decoders split frames at)
    // whose halves look alike is still one code, kept whole.
    const Durations half{3400, 1700, 420, 1300, 420, 420, 420, 1300, 420, 7800};
    CodeCollector split(100ms);
    feed(split, joined({half, half, half}));
    split.silent();
    EXPECT_EQ(split.durations(), joined({half, half, half}));

    // Frames that differ (an air conditioner's message of three) are all kept.
    const Durations a = necFrame(1, 2, 30000);
    const Durations b = necFrame(1, 3, 30000);
    const Durations c = necFrame(1, 4, 30000);
    CodeCollector message(100ms);
    feed(message, joined({a, b, c}));
    message.silent();
    EXPECT_EQ(message.durations(), joined({a, b, c}));
}

TEST(CodeCollector, aPulseOrSpaceReportedInTwoPartsIsOneDuration)
{
    CodeCollector collector(100ms);
    feed(collector, {});
    collector.take(pulse(5000));
    collector.take(pulse(4000));
    collector.take(space(4500));
    collector.take(space(0)); // a zero-length part
    collector.take(pulse(560));
    collector.take({Kind::Carrier, 38400, {}});
    collector.silent();
    EXPECT_EQ(collector.durations(), (Durations{9000, 4500, 560, 100000}));
    EXPECT_EQ(collector.measuredHz(), 38400u);
}

TEST(CodeCollector, keepsNoMoreThanItsBoundAndStillEndsAtTheSilence)
{
    CodeCollector collector(100ms);
    for (int i = 0; i < 100000; ++i) {
        collector.take(pulse(500));
        collector.take(space(500));
    }
    EXPECT_EQ(collector.size(), kMaxLearnedDurations);
    EXPECT_TRUE(collector.take(space(200000)));
}

TEST(LearnedCode, theCarrierIsTheReceiversOrTheChosenOneWithANote)
{
    const Durations durations = joined({necFrame(4, 8, 40000)});
    const LearnedCode measured = learnedCode(durations, 36000u, 38000);
    EXPECT_EQ(measured.carrierHz, 36000u);
    EXPECT_TRUE(measured.carrierMeasured);
    EXPECT_TRUE(measured.notes.empty());
    const LearnedCode chosen = learnedCode(durations, std::nullopt, 38000);
    EXPECT_EQ(chosen.carrierHz, 38000u);
    EXPECT_FALSE(chosen.carrierMeasured);
    ASSERT_EQ(chosen.notes.size(), 1u);
    EXPECT_EQ(chosen.notes[0], "the receiver measures no carrier: 38000 Hz as chosen");
    EXPECT_EQ(chosen.decodeText(), "NEC1  D=4  F=8");
    EXPECT_EQ(learnedCode({1000, 1000}, std::nullopt, 38000).decodeText(), "no known protocol");
}

TEST(LearnedCode, itsBlockIsTheSharedEncodingOfItsDurations)
{
    // 9000 us = 225 units + 2 = 227: one long-run byte FE and 101 (0xE5); 4500 us = 113 - 2 =
    // 111 (0x6F); 560 us = 14 + 2 = 16 (0x90); a last space of 40000 us = 1000 - 2 = 998:
    // seven long-run bytes 7E and 116 (0x74). The carrier byte of 38000 Hz: 4608000 / 38000 - 1
    // = 120 (0x78).
    const LearnedCode code = learnedCode({9000, 4500, 560, 40000}, std::nullopt, 38000);
    const EncodedBlock block = code.block();
    const std::vector<std::uint8_t> expected{0x78, 0xFE, 0xE5, 0x6F, 0x90, 0x7E, 0x7E,
                                             0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x74, 0x00};
    EXPECT_EQ(std::vector<std::uint8_t>(block.block.begin(), block.block.begin() + 14), expected);
    EXPECT_FALSE(block.cut());
    // A record holds fewer bytes: a code longer than that is cut with a note.
    Durations longCode;
    for (int i = 0; i < 120; ++i)
        longCode.insert(longCode.end(), {560, 560});
    const EncodedBlock record =
        learnedCode(longCode, std::nullopt, 38000).block(Destination::Record);
    EXPECT_TRUE(record.cut());
    EXPECT_EQ(record.pairsKept, 111u); // 223 element bytes hold 111 pairs of two bytes
    // A carrier no block holds is stored as the nearest, and said.
    const EncodedBlock low = learnedCode({560, 560}, std::nullopt, 10000).block();
    EXPECT_EQ(low.block[0], 255);
    ASSERT_FALSE(low.notes.empty());
    EXPECT_NE(low.notes[0].find("10000 Hz is beyond what a block holds"), std::string::npos);
}

TEST(LearnedCode, itsProntoTextFollowsTheStandardProntoClock)
{
    // Carrier word 4145146 / 38000 = 109.08 -> 109 (006D); a period of 109 x 0.241246 =
    // 26.2958 us: 9000 us -> 342.26 -> 0156, 4500 -> 171.13 -> 00AB, 560 -> 21.30 -> 0015,
    // 40000 -> 1521.2 -> 05F1.
    const LearnedCode code = learnedCode({9000, 4500, 560, 40000}, std::nullopt, 38000);
    EXPECT_EQ(code.pronto(), "0000 006D 0002 0000 0156 00AB 0015 05F1");
    // 36 kHz: 4145146 / 36000 = 115.14 -> 115 (0073), a period of 27.743 us: 889 us -> 32.04
    // -> 0020; a space too long for a word is written FFFF.
    EXPECT_EQ(learnedCode({889, 2'000'000}, 36000u, 38000).pronto(),
              "0000 0073 0001 0000 0020 FFFF");
    // The text converts back to the same code, within the converter's whole-microsecond period.
    const auto converted = convertProntoCode(code.pronto());
    ASSERT_TRUE(converted);
    EXPECT_EQ(converted->block[0], code.block().block[0]);
}

TEST(ComparePresses, agreeOnTheSameDecodeOrTheSameDurationsWithinTenPercent)
{
    const LearnedCode nec = learnedCode(necFrame(4, 8, 40000), std::nullopt, 38000);
    Durations longer = joined({necFrame(4, 8, 40000), necDitto(96000)});
    const Agreement sameDecode = comparePresses(nec, learnedCode(longer, std::nullopt, 38000));
    EXPECT_TRUE(sameDecode.agree);
    EXPECT_EQ(sameDecode.text, "the same code: NEC1  D=4  F=8");

    const Agreement otherKey =
        comparePresses(nec, learnedCode(necFrame(4, 9, 40000), std::nullopt, 38000));
    EXPECT_FALSE(otherKey.agree);
    EXPECT_EQ(otherKey.text, "different: NEC1  D=4  F=8 and NEC1  D=4  F=9");

    // Codes no protocol explains: their durations decide, the last space aside.
    const Durations unknown{3000, 1000, 1000, 3000, 1000, 50000};
    const auto code = [](Durations d) { return learnedCode(std::move(d), std::nullopt, 38000); };
    EXPECT_TRUE(comparePresses(code(unknown), code({3290, 910, 1090, 2710, 920, 99000})).agree);
    EXPECT_EQ(comparePresses(code(unknown), code({3290, 910, 1090, 2710, 920, 99000})).text,
              "the same code: 6 durations within 10 %");
    const Agreement offByMore =
        comparePresses(code(unknown), code({3000, 1000, 1000, 3400, 1000, 50000}));
    EXPECT_FALSE(offByMore.agree);
    EXPECT_EQ(offByMore.text, "different: duration 4 is 3000 us and 3400 us");
    EXPECT_EQ(comparePresses(code(unknown), code({3000, 1000, 1000, 50000})).text,
              "different: 6 and 4 durations");
    // Short durations may differ by two block units (80 us), more than 10 % of them.
    EXPECT_TRUE(comparePresses(code({400, 400, 400, 9000}), code({470, 330, 400, 9000})).agree);
}

} // namespace
} // namespace tavrel
