// Learned codes from public sources: where the source names a protocol and its numbers, the
// decoder must find exactly those; codes it calls unknown or broken decode to nothing.
#include "Corpus.h"
#include "protocols/Decode.h"
#include "signal/Durations.h"
#include "signal/ProntoConverter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

namespace tavrel {
namespace {

TEST(DecodeCorpus, namedCodesDecodeToTheirNumbers_unknownOnesToNothing)
{
    // Description (its start) -> decode. Claims are checked, not trusted: a source that
    // names only the protocol gets the numbers the frame carries.
    const std::map<std::string, std::string> expected = {
        {"Sharp protocol TV Power", "Sharp  D=1  F=22"},
        // Kaseikyo with Fujitsu's vendor code 20, 99.
        {"Fujitsu (Kaseikyo family)", "Fujitsu  D=132  S=132  F=0  E=0"},
        {"NEC1 with NEC repeat (0022 0002)", "NEC1  D=12  F=35"},
        {"NEC-family (Pioneer-like)", "Pioneer  D=90  F=38"}, // a frame alone at 40 kHz
        {"Sony15 learned", "Sony15  D=151  F=61"}, // a broken first frame, then good ones
        // Said to be a bad learn with garbage in front: the frames after it are Panasonic.
        {"Panasonic/Kaseikyo bad learn", "Panasonic  D=176  S=16  F=17"},
        {"Denon (Sharp family)", "Denon  D=1  F=3"},
        {"RC5x, 36 kHz, generated", "RC5x  D=1  S=2  F=3  T=0"},
        {"Sony12 x4 \"dirty\"", "Sony12  D=1  F=0"},
        {"Sony20, ~40.2 kHz", "Sony20  D=26  S=73  F=46"},
        {"Panasonic plasma TV", "Panasonic  D=128  S=0  F=62"},
        {"NEC 32-bit power on", "NEC1  D=24  F=8"},
        {"JVC (per test comment", "JVC  D=163  F=16"},
        {"Samsung32 (sendSamsung", "NECx1  D=7  S=7  F=153"},
        {"RC5 D=1 F=23 T=0", "RC5  D=1  F=23  T=0"},
        {"RC5 D=19 F=12", "RC5  D=19  F=12  T=0"},
        {"RC6 mode 0 D=70 F=199", "RC6  D=70  F=199  T=1"},
        {"MCE (RC6-6-32) D=116 S=15 F=40", "MCE  D=116  S=15  F=40  T=0"},
        {"Panasonic (Kaseikyo) D=176 S=0 F=61", "Panasonic  D=176  S=0  F=61"},
        {"NEC1 D=120 F=15", "NEC1  D=120  F=15"},
        {"NEC1 D=55 S=202 F=0", "NEC1  D=55  S=202  F=0"},
        // The TCL frame carries RCA's D, ~D, F, ~F checks at 38.7 kHz: RCA-38, not noise.
        {"TCL TV (unknown protocol)", "RCA-38  D=15  F=8"},
        {"Samsung32 TV POWER TOGGLE", "NECx1  D=7  S=7  F=2"},
        {"Samsung32 TV discrete ON", "NECx1  D=7  S=7  F=153"},
        {"NEC1 D=64 S=64 F=168", "NEC1  D=64  S=64  F=168"},
        {"Sony20 D=26 S=226 F=46", "Sony20  D=26  S=226  F=46"},
        {"Sony20 P-On (second code set)", "Sony20  D=26  S=226  F=46"},
        // Customer 32785 is OEM 128 and 17; system 2 and function 0 are D and F.
        {"RC6 mode 6A (HP TV", "MCE  D=2  S=17  F=0  T=1"},
        {"JVC D=115 F=10", "JVC  D=115  F=10"},
        {"RC5 (system 0, cmd 15)", "RC5  D=0  F=15  T=0"},
        {"RC5 at ~38 kHz, Power OFF", "RC5  D=0  F=18  T=0"},
        {"RC5 D=13 F=13", "RC5  D=13  F=13  T=0"},
        {"RC6 mode 0 D=48 F=209", "RC6  D=48  F=209  T=0"},
        {"RCA/Proscan audio Mute", "RCA  D=12  F=63"},
        {"RCA/Proscan audio Vol Up", "RCA  D=12  F=47"},
        {"Samsung-style (4.5/4.5 ms lead)", "NECx1  D=7  S=7  F=2"},
        {"Sony12 learned, ~40.2 kHz", "Sony12  D=2  F=21"},
        {"Pioneer (NEC at ~40 kHz) Power On D=165 F=28", "Pioneer  D=165  F=28"},
        {"NEC1 with NEC repeat, ~38.4 kHz (reference", "NEC1  D=1  S=1  F=1"},
        {"same NEC1 with one extra repeat", "NEC1  D=1  S=1  F=1"},
        {"NEC1 from Remote Central", "NEC1  D=64  F=126"},
        {"Sony12 at ~39.9 kHz", "Sony12  D=1  F=16"},
        // Codes of protocols the table holds beyond the first twenty, named by the source.
        {"Mitsubishi-K (Kaseikyo family)", "Mitsubishi-K  D=34  S=4  F=41"},
        {"Panasonic_Old protocol", "Panasonic_Old  D=27  F=28"},
        {"DirecTV protocol", "DirecTV  D=12  F=56"},
        {"Lumagen \"9\" as published", "Lumagen  D=2  F=51"}, // the converter reads it
        {"Lumagen \"9\" fixed", "Lumagen  D=2  F=51"},
        {"Metz19 protocol", "Metz19  D=1  F=0  T=0"},
        {"SIM2 projector", "SIM2  D=236  F=10"},
        {"Velleman Volume Up", "Velleman  D=1  F=35  T=0"},
        {"Velleman Volume Down", "Velleman  D=1  F=34  T=0"},
        {"G.I. Cable,", "G.I.Cable  D=0  F=26"},
        {"Amino set-top box", "Amino  D=3  F=157"},
        {"Akai/Mitsubishi pulse-distance", "Mitsubishi  D=71  F=23"},
        {"Fujitsu air conditioner turn-off", "Fujitsu-56  D=16  S=16  X=2  F=253  E=0"},
        {"Zaptor-36 (Girr)", "Zaptor-36  D=16  S=0  F=8  E=0"},
        {"F32 protocol Alphaluxx", "F32  D=240  S=17  F=221  E=222"},
        // A fan's code in the pulse-width form of Dyson's fans.
        {"fan POWER ON", "Dysan  D=5  F=192"},
        {"OrtekMCE D=21 F=5", "OrtekMCE  D=21  F=5"},
    };
    std::size_t named = 0;
    for (const test::CorpusCode& code : test::readCorpus()) {
        const auto block = convertPronto(code.pronto);
        if (!block)
            continue;
        const std::string decoded = decodeText(*block);
        std::string want = "no known protocol";
        for (const auto& [start, text] : expected)
            if (code.description.rfind(start, 0) == 0) {
                want = text;
                ++named;
            }
        EXPECT_EQ(decoded, want) << code.description;
    }
    EXPECT_EQ(named, expected.size()); // every entry above met its code
}

// A code cut short, as a paste cut at any character or a block ended at any element, is
// either not recognised or recognised as the whole code is: a cut never turns one protocol
// into another or changes its numbers.
TEST(DecodeCorpus, everyCutDecodesToNothingOrToTheWholeCode)
{
    // A code that holds two different codes is none whole; cut inside the second, it holds
    // only the first. (Its first frame's bytes are 18, 52, 33 and 222.)
    const std::map<std::string, std::string> firstOfTwo = {
        {"two different NEC-style frames", "NEC1  D=18  S=52  F=33"},
        // Frames of a fan's codes, its first one Dysan's.
        {"fan LESS AIR", "Dysan  D=5  F=63"},
    };
    int cuts = 0;
    int decoded = 0;
    for (const test::CorpusCode& code : test::readCorpus()) {
        const auto whole = convertPronto(code.pronto);
        if (!whole)
            continue;
        std::set<std::string> allowed = {"no known protocol", decodeText(*whole)};
        // An NEC1 code on Pioneer's carrier cut before its dittos is a frame alone there:
        // Pioneer's, with the same numbers.
        const std::string wholeText = decodeText(*whole);
        if (wholeText.rfind("NEC1  ", 0) == 0 && carrierHzOfByte((*whole)[0]) > 39200)
            allowed.insert("Pioneer" + wholeText.substr(4));
        for (const auto& [start, text] : firstOfTwo)
            if (code.description.rfind(start, 0) == 0)
                allowed.insert(text);
        auto check = [&](const SignalBlock& block, const std::string& how) {
            const std::string got = decodeText(block);
            ++cuts;
            decoded += got != "no known protocol";
            if (allowed.count(got) == 0)
                ADD_FAILURE() << code.description << ", " << how << ": " << got << " instead of "
                              << decodeText(*whole);
        };
        for (std::size_t length = 1; length < code.pronto.size(); ++length)
            if (const auto block = convertPronto(code.pronto.substr(0, length)))
                check(*block, "its first " + std::to_string(length) + " characters");
        for (std::size_t end = 2; end < whole->size() && (*whole)[end - 1] != 0; ++end) {
            SignalBlock block = *whole;
            std::fill(block.begin() + static_cast<std::ptrdiff_t>(end), block.end(), 0);
            check(block, "its elements 1 to " + std::to_string(end - 1));
        }
    }
    EXPECT_GT(cuts, 30000);
    EXPECT_GT(decoded, 3000); // cuts in a code's repeats keep its whole first frame
}

TEST(DecodeCorpus, randomBlocksDecodeToNothing)
{
    std::mt19937 random(14);
    int decoded = 0;
    for (int round = 0; round < 5000; ++round) {
        SignalBlock block;
        for (auto& b : block)
            b = static_cast<std::uint8_t>(random());
        if (round % 2 == 0) // plausible codes too: pulses and spaces alternating
            for (std::size_t i = 1; i < block.size(); ++i)
                block[i] = static_cast<std::uint8_t>((i % 2 ? 0x80 : 0) | (random() % 60 + 3));
        decoded += !decodeBlock(block).empty();
    }
    EXPECT_EQ(decoded, 0);
}

} // namespace
} // namespace tavrel
