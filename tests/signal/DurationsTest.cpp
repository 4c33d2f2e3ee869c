#include "signal/Durations.h"

#include "signal/BlockMatchers.h"
#include "signal/IrSignal.h"

#include <gtest/gtest.h>

namespace tavrel {
namespace {

TEST(Durations, carrierByteAndFrequencyGiveEachOtherBack)
{
    for (unsigned carrier = 4; carrier < 256; ++carrier)
        EXPECT_EQ(carrierByteForHz(carrierHzOfByte(static_cast<std::uint8_t>(carrier))), carrier);
    EXPECT_EQ(carrierByteForHz(38000), 0x78);
    EXPECT_EQ(carrierByteForHz(36000), 0x7F);
    EXPECT_EQ(carrierHzOfByte(0x78), 38082u);
}

TEST(Durations, blockRunsMergeAlikeBytesAndUndoTheEncodersAdjustments)
{
    struct Case {
        std::vector<std::uint8_t> leading;
        std::vector<Stretch> runs;
    };
    const std::vector<Case> cases = {
        {{0x78}, {}},
        {{0x78, 0xC1, 0x13, 0x8D, 0x7E, 0x27},
         {{true, 63 * 40}, {false, 21 * 40}, {true, 11 * 40}, {false, 167 * 40}}},
        {{0x78, 0x83, 0x02, 0x81, 0x01}, {{true, 40}, {false, 80}, {true, 0}, {false, 40}}},
        {{0x78, 0xFE, 0x84}, {{true, 128 * 40}}},
        {{0x78, 0x05, 0x00, 0x85}, {{false, 7 * 40}}}, // the code ends at the first zero
    };
    for (const Case& c : cases)
        EXPECT_EQ(blockRuns(test::blockOf(c.leading)), c.runs);
}

// What a transmitter sends of a block: leading spaces and runs of 0 us dropped, the runs on
// either side of a dropped one joined, the last space the gap (0 where it ends with a mark).
TEST(Durations, theBlocksSignalDropsWhatCannotBeSentAndEndsWithTheGap)
{
    struct Case {
        std::vector<std::uint8_t> leading;
        std::vector<std::uint32_t> durations;
        std::uint32_t gap;
    };
    const std::vector<Case> cases = {
        {{0x78}, {}, 0},
        {{0x78, 0x05, 0x83, 0x0A}, {40}, 480},                      // a leading space
        {{0x78, 0x82, 0x05}, {}, 0},                                // a mark of 0 us alone
        {{0x78, 0x8A, 0x82, 0x04, 0x81, 0x06}, {400}, 560},         // spaces round a mark of 0 us
        {{0x78, 0x8A, 0x10, 0x8C}, {320, 720, 400}, 0},             // ends with a mark
        {{0x78, 0x8A, 0x10, 0x8C, 0x00, 0x8F}, {320, 720, 400}, 0}, // ends at a zero byte
    };
    for (const Case& c : cases) {
        const SignalBlock block = test::blockOf(c.leading);
        const IrSignal sent = blockSignal(block);
        std::vector<std::uint32_t> sentWithGap = c.durations;
        if (!c.durations.empty())
            sentWithGap.push_back(c.gap);
        EXPECT_EQ(sent.intro, sentWithGap) << ::testing::PrintToString(c.leading);
        EXPECT_TRUE(sent.repeat.empty() && sent.ending.empty());
        EXPECT_EQ(sent.carrierHz, carrierHzOfByte(0x78));
        EXPECT_EQ(hasPulse(block), !c.durations.empty()) << ::testing::PrintToString(c.leading);
    }
}

TEST(Durations, encodeBlockRoundsUpStretchesMarksAndShortensSpaces)
{
    const std::vector<BurstPair> pairs = {{2496, 832}, {0, 6656}, {40, 0}, {1, 80}};
    const EncodedBlock encoded = encodeBlock(0x78, pairs);
    EXPECT_EQ(encoded.block, test::blockOf({0x78, 0xC1, 0x13, 0x7E, 0x27, 0x83, 0x83, 0x02}));
    EXPECT_FALSE(encoded.cut());
    EXPECT_EQ(encoded.pairsKept, 4u);
}

// The carriers a block holds run from byte 255 (18 kHz) to byte 0 (4608 kHz); beyond them an
// import stores the nearest, never a byte wrapped round to another carrier.
TEST(Durations, heldCarrierIsTheNearestTheBlockHolds)
{
    struct Case {
        std::uint32_t hz;
        std::uint8_t byte;
        bool noted;
    };
    const std::vector<Case> cases = {
        {14000, 255, true},  {17000, 255, true},   {17929, 255, true},  {17930, 255, false},
        {18000, 255, false}, {38000, 0x78, false}, {4608000, 0, false}, {4608001, 0, true},
        {5000000, 0, true},  {0, 255, true},
    };
    for (const Case& c : cases) {
        const HeldCarrier held = heldCarrier(c.hz);
        EXPECT_EQ(held.byte, c.byte) << c.hz;
        EXPECT_EQ(!held.note.empty(), c.noted) << c.hz;
        if (!c.noted) {
            EXPECT_EQ(held.byte, carrierByteForHz(c.hz)) << c.hz;
        }
    }
    EXPECT_EQ(carrierByteForHz(14000), 72); // the converter's own rule wraps round
}

// Counts of a period, such as a carrier's or Broadlink's 269/8192 ms tick, as microseconds and
// back: the count written for a run is the fewest that encode to the run's units again, or,
// where a period is longer than a unit, the nearest.
TEST(Durations, periodsGiveTheirRunsUnitsBack)
{
    const Period carrier38k{1000000, 38000}; // 26.3 us
    const Period tick{269000, 8192};         // 32.8 us
    const Period carrier20k{1000000, 20000}; // 50 us, longer than a unit
    EXPECT_EQ(periodsToMicros(342, carrier38k), 9000u);
    EXPECT_EQ(periodsToMicros(3333, tick), 109445u);
    EXPECT_EQ(periodsToMicros(0xFFFFFFFFFFull, {1000000, 1}), UINT32_MAX); // held, no wrap
    struct Case {
        std::uint32_t micros;
        Period period;
        std::uint64_t count;
    };
    const std::vector<Case> cases = {
        {920, carrier38k, 34},                       // 895 us: the fewest above 880 us
        {40, carrier38k, 1},                         // 26 us
        {0, carrier38k, 0},     {9000, tick, 273},   // 8965 us
        {40, tick, 1},          {40, carrier20k, 1}, // none lands in 1..40 us: the nearest
        {1000, carrier20k, 20},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(periodsForMicros(c.micros, c.period), c.count) << c.micros;
        const std::uint32_t back = periodsToMicros(c.count, c.period);
        if (c.period.num <= c.period.den * kUnitMicros && c.micros > 0) {
            EXPECT_EQ((back + kUnitMicros - 1) / kUnitMicros, c.micros / kUnitMicros) << c.micros;
        }
    }
}

} // namespace
} // namespace tavrel
