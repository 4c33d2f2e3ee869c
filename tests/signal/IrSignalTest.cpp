// The signal type's operations and the LIR block codec: a block read back as a signal and
// encoded again gives the same bytes, and the codec is where codes are cut.
#include "signal/IrSignal.h"

#include <gtest/gtest.h>

namespace tavrel {
namespace {

IrSignal signalOf(std::optional<std::uint32_t> carrierHz, Durations intro)
{
    IrSignal signal;
    signal.carrierHz = carrierHz;
    signal.intro = std::move(intro);
    return signal;
}

TEST(IrSignal, zeroLengthDurationsJoinTheirNeighbours)
{
    struct Case {
        Durations in;
        Durations out;
    };
    const Case cases[] = {
        {{}, {}},
        {{560, 560}, {560, 560}},
        {{560}, {560, 0}},                                      // a last mark gets a gap of 0
        {{0, 900, 560, 560}, {560, 560}},                       // spaces before the first mark go
        {{480, 403, 4834, 0, 476, 407}, {480, 403, 5310, 407}}, // a 0 us space parts nothing
        {{560, 0, 0, 560}, {560, 560}}, // 0 mark then 0 space: nothing at all
        {{560, 100, 0, 200, 560, 10}, {560, 300, 560, 10}},
        {{0, 0}, {}},
        {{UINT32_MAX, 0, 5, 1}, {UINT32_MAX, 1}}, // held at the largest
    };
    for (const Case& c : cases)
        EXPECT_EQ(joinedDurations(c.in), c.out);
}

TEST(IrSignal, aPressSendsTheIntroTheRepeatsAndTheEnding)
{
    IrSignal signal;
    signal.intro = {9000, 4500, 560, 40000};
    signal.repeat = {9000, 2250, 560, 96000};
    signal.ending = {100, 200};
    EXPECT_EQ(signal.press(0), (Durations{9000, 4500, 560, 40000, 100, 200}));
    EXPECT_EQ(signal.press(2).size(), 4u + 8u + 2u);
    EXPECT_EQ(signal.totalMicros(2), 54060u + 2 * 107810u + 300u);
    EXPECT_FALSE(signal.empty());
    EXPECT_TRUE(IrSignal{}.empty());
    EXPECT_TRUE(signalOf(std::nullopt, {0, 500}).empty());
}

TEST(IrSignal, signalsCompareWithinATolerance)
{
    const IrSignal a = signalOf(38000, {9000, 4500, 560, 40000});
    IrSignal b = a;
    b.intro[0] = 9100;
    EXPECT_FALSE(nearlyEqual(a, b));
    EXPECT_TRUE(nearlyEqual(a, b, 0.02));
    EXPECT_TRUE(nearlyEqual(a, b, 0.0, 100));
    b.carrierHz.reset();
    EXPECT_FALSE(nearlyEqual(a, b, 0.5, 1000)); // a stated carrier is not an unstated one
}

TEST(BlockCodec, aBlockReadBackEncodesToTheSameBytes)
{
    // 78 c1 13 8d 7e 27: the converter's worked example.
    SignalBlock block{};
    const std::uint8_t bytes[] = {0x78, 0xc1, 0x13, 0x8d, 0x7e, 0x27};
    std::copy(std::begin(bytes), std::end(bytes), block.begin());
    const IrSignal signal = blockSignal(block);
    EXPECT_EQ(signal.carrierHz, 38082u);
    // The encoder's adjustments undone: marks two units shorter, spaces two longer.
    EXPECT_EQ(signal.intro, (Durations{63 * 40, 21 * 40, 11 * 40, 167 * 40}));
    EXPECT_EQ(encodeSignal(signal, Destination::DataArea).block, block);
    EXPECT_EQ(encodeSignal(signal, Destination::Record).block, block);
}

TEST(BlockCodec, onlyTheCodecCutsAndItSaysHowMuchItKept)
{
    IrSignal signal = signalOf(38000, {});
    for (int i = 0; i < 150; ++i)
        signal.intro.insert(signal.intro.end(), {560, 560});
    const EncodedBlock record = encodeSignal(signal, Destination::Record);
    EXPECT_TRUE(record.cut());
    ASSERT_EQ(record.notes.size(), 1u);
    EXPECT_EQ(record.notes[0],
              "too long for a library record (223 bytes), 111 of its 150 pairs kept");
    const EncodedBlock area = encodeSignal(signal, Destination::DataArea);
    EXPECT_EQ(area.pairsKept, 127u);

    // A carrier no block holds is held at the nearest, and said first.
    const EncodedBlock low = encodeSignal(signalOf(1000, {560, 560}), Destination::Record);
    EXPECT_EQ(low.block[0], 255);
    ASSERT_EQ(low.notes.size(), 1u);
    EXPECT_NE(low.notes[0].find("carrier 1000 Hz"), std::string::npos);
    // No carrier stated: a block holds 38 kHz.
    EXPECT_EQ(encodeSignal(signalOf(std::nullopt, {560, 560}), Destination::Record).block[0], 120);
}

TEST(BlockCodec, aCodeCutOnlyInItsLastGapIsWholeWithTheGapShortened)
{
    IrSignal signal = signalOf(38000, {});
    for (int i = 0; i < 110; ++i)
        signal.intro.insert(signal.intro.end(), {560, 560});
    signal.intro.back() = 100000; // 2500 units: 20 long-space bytes, more than are left
    const EncodedBlock encoded = encodeSignal(signal, Destination::Record);
    EXPECT_FALSE(encoded.cut());
    ASSERT_EQ(encoded.notes.size(), 1u);
    EXPECT_EQ(encoded.notes[0].rfind("the gap after its last frame shortened from 100000 to ", 0),
              0u);
}

} // namespace
} // namespace tavrel
