// Real captures of Flipper-IRDB (tests/data/flipper, SOURCES.md) read in full as `decode` reads
// them: a last frame without its gap, lead-outs lengthened by a converter, codes one after
// another; and a frame that may be the start of a longer one left unnamed.
#include "formats/Flipper.h"
#include "formats/FormatTesting.h"
#include "protocols/Decode.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace tavrel {
namespace {

// Each code of a file by its name, read in full: its decode, or its parts joined by ", then ".
std::map<std::string, std::string> decodesOf(const std::string& file)
{
    std::map<std::string, std::string> out;
    const std::string text = test::dataFile("flipper/" + file);
    const CodeSink sink = [&](NamedSignal&& code) {
        const CaptureDecodes read = decodeSignalInFull(code.signal, false);
        std::string line = read.decodes.empty() ? "" : read.decodes[0].text();
        for (const Decode& part : read.parts)
            line += (line.empty() ? "" : ", then ") + part.text();
        out[code.name] = line;
    };
    readFlipper(text, file, &sink);
    return out;
}

// X10's codes as the published X10 tables give them, sent least significant bit first: the
// unit codes of units 1 to 10 (0110, 1110, 0010, 1010, 0001, 1001, 0101, 1101, 0111, 1111
// as the tables write them) and the function codes All Lights On 0001, All Units Off 0000,
// On 0010, Off 0011, Dim 0100, Bright 0101. The captures end with a frame's last mark.
TEST(DecodeCaptures, x10FramesWithoutTheirLastGapAreX10Codes)
{
    const auto decodes = decodesOf("X-10.ir");
    const int units[] = {6, 7, 4, 5, 8, 9, 10, 11, 14, 15};
    for (int unit = 1; unit <= 10; ++unit)
        EXPECT_EQ(decodes.at("PRESET-" + std::to_string(unit)),
                  "X10-device  D=" + std::to_string(units[unit - 1]))
            << unit;
    const std::map<std::string, int> functions = {{"ALL-ON", 8}, {"ALL-OFF", 0}, {"POWER", 4},
                                                  {"OFF", 12},   {"DIM", 2},     {"BRT", 10}};
    for (const auto& [name, code] : functions)
        EXPECT_EQ(decodes.at(name), "X10-command  C=" + std::to_string(code)) << name;
}

TEST(DecodeCaptures, capturesReadInFull)
{
    struct Case {
        const char* file;
        const char* name;
        const char* decode; // "" for none
    };
    const Case cases[] = {
        // Two F12 frames, the second without its gap (a heater's remote).
        {"Muskoka_MHC35BL.ir", "BG Color", "F12  D=6  S=0  F=65"},
        {"Muskoka_MHC35BL.ir", "Heat", "F12  D=6  S=0  F=5"},
        {"Muskoka_MHC35BL.ir", "Timer", "F12  D=6  S=0  F=6"},
        // Sony12 frames 45.6 ms apart where Sony's frames begin every 45 ms: a lead-out.
        {"Sony_RM-S300EASY-excerpt.ir", "CD", "Sony12  D=16  F=37"},
        {"Sony_RM-S300EASY-excerpt.ir", "POWER", "Sony12  D=16  F=21"},
        // NEC frames sent again 25.7 ms after each other, not after NEC's 108 ms: each frame
        // is a code, but a lead-out shorter than the protocol's is held to the tolerance, so
        // together they are no NEC2 code (Anthem's frames are NEC's with 25 ms between them).
        {"Pioneer_SX-Q180-excerpt.ir", "CD", "NEC1  D=166  F=68, then NEC1  D=166  F=68"},
        {"Pioneer_SX-Q180-excerpt.ir", "1", "NEC1  D=166  F=0"},
        // One NEC frame, its gap not kept: it is also the start of a 48-bit NEC frame, so it
        // may have been cut from one, and is not named.
        {"Pioneer_SX-Q180-excerpt.ir", "2", ""},
        // An Epson projector's two NEC codes in turn, twice.
        {"Epson_EB-X49-excerpt.ir", "Freeze",
         "NEC1  D=129  S=3  F=240, then NEC1  D=131  S=85  F=146, then NEC1  D=129  S=3  F=240, "
         "then NEC1  D=131  S=85  F=146"},
    };
    std::map<std::string, std::map<std::string, std::string>> files;
    for (const Case& c : cases) {
        if (files.count(c.file) == 0)
            files[c.file] = decodesOf(c.file);
        ASSERT_EQ(files[c.file].count(c.name), 1u) << c.file << ": " << c.name;
        EXPECT_EQ(files[c.file][c.name], c.decode) << c.file << ": " << c.name;
    }
}

// The writers take a capture's one code or none: a capture of codes one after another is no
// one code, so nothing writes it as one of them.
TEST(DecodeCaptures, aCaptureOfSeveralCodesIsNoOneCode)
{
    const std::string text = test::dataFile("flipper/Epson_EB-X49-excerpt.ir");
    int codes = 0;
    const CodeSink sink = [&](NamedSignal&& code) {
        ++codes;
        EXPECT_TRUE(decodeSignal(code.signal).empty()) << code.name;
        EXPECT_EQ(decodeSignalInFull(code.signal, false).parts.size(), 4u) << code.name;
        EXPECT_TRUE(decodeSignalInFull(code.signal, true).decodes.empty()) << code.name;
    };
    readFlipper(text, "x", &sink);
    EXPECT_EQ(codes, 2);
}

} // namespace
} // namespace tavrel
