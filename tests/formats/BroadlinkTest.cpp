// Broadlink codes: SmartIR's code files and Home Assistant's learned codes read as the ticks
// their packets hold (worked out here from the packet bytes), named by their keys; the real
// codes decode as the protocols their remotes send; lines, packets and JSON that are not codes
// are noted or refused with the reason; the export reads back byte for byte.
#include "formats/Broadlink.h"

#include "FormatTesting.h"
#include "TestCodes.h"
#include "formats/BroadlinkJson.h"
#include "formats/BroadlinkPacket.h"
#include "protocols/Decode.h"
#include "signal/BlockMatchers.h"
#include "signal/ProntoConverter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tavrel {
namespace {

constexpr std::string_view kCarrierNote = "Broadlink codes name no carrier: stored as 38 kHz";

// Ticks of 269/8192 ms as microseconds, rounded.
std::vector<std::uint32_t> microsOfTicks(const std::vector<std::uint32_t>& ticks)
{
    std::vector<std::uint32_t> micros;
    for (const std::uint32_t t : ticks)
        micros.push_back(static_cast<std::uint32_t>(std::lround(t * 269000.0 / 8192.0)));
    return micros;
}

std::vector<std::string> namesOf(const ImportResult& result)
{
    std::vector<std::string> names;
    for (const NamedSignal& code : result.codes)
        names.push_back(code.name);
    return names;
}

TEST(Broadlink, aSmartIrFileReadsAsItsPacketsTicks_namedByItsKeys)
{
    const std::string text = test::dataFile("broadlink/smartir-philips-1000.json");
    EXPECT_TRUE(looksLikeBroadlink(text));
    const ImportResult result = readBroadlink(text, "1000.json");
    ASSERT_FALSE(result.fileError) << *result.fileError;
    const std::vector<std::string> names = {
        "off",
        "on",
        "previousChannel",
        "nextChannel",
        "volumeDown",
        "volumeUp",
        "mute",
        "sources/EXT1",
        "sources/EXT2",
        "sources/VGA",
        "sources/HDMI",
        "sources/HDMI Side",
        "sources/AV Side",
        "sources/Channel 1",
        "sources/Channel 11/1",
        "sources/Channel 11/2",
    };
    EXPECT_EQ(namesOf(result), names);
    const std::vector<std::string> notes = {"line 0: " + std::string(kCarrierNote)};
    EXPECT_EQ(test::notesOf(result), notes);
    // "off": JgAaAB0dOx4c... is 26 00 1A 00, then 26 bytes of ticks ending 00 0D 05.
    const auto off = microsOfTicks({29, 29, 59, 30, 28, 30, 28, 30, 29, 30, 28, 30,
                                    28, 60, 29, 29, 29, 30, 28, 30, 59, 59, 29, 3333});
    EXPECT_EQ(result.codes[0].recordBlock(), test::recordBlock(38000, off));
    const auto ext1 = microsOfTicks(
        {31, 27, 31, 27, 61, 28, 30, 28, 31, 57, 31, 28, 60, 28, 31, 27, 31, 58, 60, 28, 31, 3333});
    EXPECT_EQ(result.codes[7].recordBlock(), test::recordBlock(38000, ext1));
    // A Philips television: RC5, its "off" the standby command, F=61.
    EXPECT_EQ(decodeText(result.codes[0].recordBlock()), "RC5  D=0  F=61  T=0");
    EXPECT_EQ(result.codes[14].recordBlock(), result.codes[15].recordBlock());
}

TEST(Broadlink, nestedModesNameTheCodes_andACodeLongerThanARecordIsCut)
{
    const ImportResult result = test::placedInLibrary(
        readBroadlink(test::dataFile("broadlink/smartir-panasonic-1020-excerpt.json"), "x"));
    ASSERT_FALSE(result.fileError);
    EXPECT_EQ(namesOf(result), (std::vector<std::string>{"off", "heat/auto/16", "heat/mid/16"}));
    ASSERT_EQ(result.notes.size(), 4u);
    EXPECT_EQ(result.notes[0].reason, kCarrierNote);
    // 440 durations of an air conditioner's two frames: 223 element bytes hold 110 pairs.
    EXPECT_EQ(result.notes[1].reason,
              "off: too long for a library record (223 bytes), 110 of its 220 pairs kept");
    EXPECT_EQ(result.notes[2].reason.rfind("heat/auto/16: too long", 0), 0u);
    EXPECT_NE(result.codes[0].recordBlock()[kNameOffset - 1], 0);
}

TEST(Broadlink, homeAssistantsLearnedCodesReadAsTheirRemotesSendThem)
{
    const std::string text = test::dataFile("broadlink/ha-broadlink-store-excerpt.json");
    EXPECT_TRUE(looksLikeBroadlink(text));
    const ImportResult result = readBroadlink(text, "broadlink_remote_ec0baea38ef7_codes");
    ASSERT_FALSE(result.fileError);
    EXPECT_EQ(namesOf(result), (std::vector<std::string>{"television/power", "soundbar/power",
                                                         "soundbar/mute", "soundbar/volume up"}));
    // A Yamaha sound bar's power key: NEC with its repeat. (The other captures' pulses run
    // 20% long, beyond what the decoder takes.)
    EXPECT_EQ(decodeText(result.codes[1].recordBlock()), "NEC1  D=120  F=204");
    // "power": 26 00 50 00, then 00 01 27 (295 ticks) and 93 (147 ticks), the lead-in.
    const auto runs = blockRuns(result.codes[1].recordBlock());
    ASSERT_GE(runs.size(), 2u);
    EXPECT_EQ(runs[0], (Stretch{true, 9720}));  // 9687 us, rounded up to units
    EXPECT_EQ(runs[1], (Stretch{false, 4840})); // 4827 us
}

TEST(Broadlink, filesOfOtherControllersOrEncodingsAndBrokenJsonAreRefusedWithTheReason)
{
    struct Case {
        std::string text;
        std::string error;
    };
    const std::string code = "\"JgAEAAoKCgo=\"";
    const std::vector<Case> cases = {
        {test::dataFile("broadlink/smartir-kaze-fan-1000-excerpt.json"),
         "no infrared codes in the file: off: an RF packet (433 MHz), not infrared"},
        {R"({"supportedController": "Xiaomi", "commands": {"off": "abc"}})",
         "a SmartIR code file for the \"Xiaomi\" controller; Tavrel reads those for Broadlink"},
        {R"({"supportedController": "Broadlink", "commandsEncoding": "Raw", "commands": {}})",
         "its codes are encoded as \"Raw\"; Tavrel reads Base64, Hex and Pronto"},
        {R"({"commands": {"off": )" + code + "}}",
         "a JSON file that is neither a SmartIR code file (it names no \"supportedController\") "
         "nor Home Assistant's Broadlink codes"},
        {R"({"supportedController": "Broadlink", "commands": {}})", "no codes in the file"},
        {R"({"supportedController": "Broadlink", "commands": {"off": )", ""}, // cut short
        {"{\"commands\": [1, 2,]}", ""},
        {std::string(20, '[') + "1" + std::string(20, ']'), ""},
    };
    for (const Case& c : cases) {
        const ImportResult result = readBroadlinkJson(c.text);
        ASSERT_TRUE(result.fileError) << c.text;
        EXPECT_TRUE(result.codes.empty());
        EXPECT_TRUE(result.notes.empty());
        if (!c.error.empty())
            EXPECT_EQ(*result.fileError, c.error);
        else
            EXPECT_EQ(result.fileError->rfind("not a JSON file Tavrel reads: ", 0), 0u)
                << *result.fileError;
    }
    const ImportResult deep =
        readBroadlinkJson(R"({"supportedController": "Broadlink", "commands": )" +
                          std::string(100000, '[') + "1" + std::string(100000, ']') + "}");
    ASSERT_TRUE(deep.fileError);
    EXPECT_EQ(*deep.fileError, "not a JSON file Tavrel reads: nested deeper than 16 levels");
}

TEST(Broadlink, valuesThatAreNoCodesAreNoted_hexAndProntoEncodingsRead)
{
    const ImportResult result = readBroadlinkJson(R"({
        "supportedController": "Broadlink",
        "commands": {"a": "JgAEAAoKCgo=", "b": 5, "c": null, "d": {"e": ["x!", "1wAEABAQEBA="]},
                     "f": "mQAEAAECAwQFBg=="}})");
    ASSERT_FALSE(result.fileError);
    ASSERT_EQ(result.codes.size(), 1u);
    EXPECT_EQ(result.codes[0].recordBlock(),
              test::recordBlock(38000, microsOfTicks({10, 10, 10, 10})));
    const std::vector<std::string> notes = {
        "line 0: " + std::string(kCarrierNote),
        "line 0: b: a number, not a code",
        "line 0: c: null, not a code",
        "line 0: d/e/1: not base64",
        "line 0: d/e/2: an RF packet (315 MHz), not infrared",
        "line 0: f: not a Broadlink infrared packet (type 0x99)",
    };
    EXPECT_EQ(test::notesOf(result), notes);

    const ImportResult hex = readBroadlinkJson(R"({"supportedController": "Broadlink",
        "commandsEncoding": "Hex", "commands": {"a": "260004000a0a0a0a", "b": "26000"}})");
    ASSERT_EQ(hex.codes.size(), 1u);
    EXPECT_EQ(hex.codes[0].recordBlock(), result.codes[0].recordBlock());
    EXPECT_EQ(hex.notes.back().reason, "b: not hex digits");
    const ImportResult pronto = readBroadlinkJson(
        std::string(R"({"supportedController": "Broadlink", "commandsEncoding": "Pronto",
        "commands": {"a": ")") +
        test::kNecCode + "\"}}");
    ASSERT_EQ(pronto.codes.size(), 1u);
    EXPECT_TRUE(pronto.notes.empty()); // a Pronto code names its carrier
    EXPECT_EQ(pronto.codes[0].recordBlock(), test::signalOf(*convertPronto(test::kNecCode)));
}

TEST(Broadlink, linesAndWhatBecomesOfThem)
{
    const auto tenTicks = test::recordBlock(38000, microsOfTicks({10, 10, 10, 10}));
    struct Case {
        std::string line;
        std::string name;
        std::vector<std::uint32_t> ticks; // of the code read; none: the line is noted
        std::string note = {};
    };
    const std::vector<Case> cases = {
        {"POWER: JgAEAAoKCgo=", "POWER", {10, 10, 10, 10}},
        {"  TV power on:JgAEAAoKCgo  ", "TV power on", {10, 10, 10, 10}},
        {"TV: on: JgAEAAoKCgo=", "TV: on", {10, 10, 10, 10}},
        {"#1: JgAEAAoKCgo=", "#1", {10, 10, 10, 10}},
        {"JgAEAAoKCgo=", "", {10, 10, 10, 10}},
        {"Caf\xC3\xA9: JgAEAAoKCgo=", "Caf\xE9", {10, 10, 10, 10}},
        // A 16-bit duration and zero bytes after the durations.
        {"X: JgAGABAgAAEsBQAA", "X", {16, 32, 300, 5}},
        {"X: JgADABAgAA==", "X", {16, 32}},
        {"X: JgAQABAg", "", {}, "X: its head gives 16 bytes of durations, it holds 2"},
        {"X: JgAFABAAAAAF", "", {}, "X: byte 5 is a zero that starts no duration"},
        {"X: JgAAAAA=", "", {}, "X: a packet without durations"},
        {"RF: 1wAEABAQEBA=", "", {}, "RF: an RF packet (315 MHz), not infrared"},
        {"X: mQAEAAECAwQFBg==",
         "",
         {},
         "not a Broadlink code (base64 of a packet, alone or after \"NAME:\")"},
        {"POWER: 0000 006D 0000 0001 0010 0010",
         "",
         {},
         "not a Broadlink code (base64 of a packet, alone or after \"NAME:\")"},
        {"POWER: JgAE AAoKCgo=",
         "",
         {},
         "not a Broadlink code (base64 of a packet, alone or after \"NAME:\")"},
        {"# JgAEAAoKCgo is a comment", "", {}, ""},
    };
    for (const Case& c : cases) {
        const ImportResult result = readBroadlink(c.line + "\r\n\r\nEND: JgAEAAoKCgo=", "x");
        ASSERT_FALSE(result.fileError) << c.line;
        const bool read = !c.ticks.empty();
        ASSERT_EQ(result.codes.size(), read ? 2u : 1u) << c.line;
        EXPECT_EQ(result.codes.back().recordBlock(), tenTicks);
        EXPECT_EQ(result.notes.front().reason, kCarrierNote);
        if (read) {
            EXPECT_EQ(result.codes[0].name, c.name) << c.line;
            EXPECT_EQ(result.codes[0].recordBlock(),
                      test::recordBlock(38000, microsOfTicks(c.ticks)))
                << c.line;
            EXPECT_EQ(result.notes.size(), 1u) << c.line;
        } else if (!c.note.empty()) {
            ASSERT_EQ(result.notes.size(), 2u) << c.line;
            EXPECT_EQ(result.notes[1].line, 1u);
            EXPECT_EQ(result.notes[1].reason, c.note);
        } else {
            EXPECT_EQ(result.notes.size(), 1u) << c.line;
        }
    }
}

TEST(Broadlink, otherFilesReadAsNothing_andTheSniffKnowsBroadlinkOnly)
{
    const std::vector<std::string> others = {
        "",
        std::string("POWER: ") + test::kExampleCode + "\n",
        "begin remote\n  name X\nend remote\n",
        "pulse 500\nspace 500\n",
        "POWER: sendir,1:1,1,38000,1,1,342,171\n",
        "Filetype: IR signals file\nVersion: 1\n",
        "POWER: SGVsbG8gd29ybGQ=\n", // base64 of something else
        "{\"name\": \"not codes\"}",
    };
    for (const std::string& text : others) {
        EXPECT_FALSE(looksLikeBroadlink(text)) << text;
        const ImportResult result = readBroadlink(text, "x");
        ASSERT_TRUE(result.fileError) << text;
        EXPECT_TRUE(result.codes.empty());
    }
    EXPECT_TRUE(looksLikeBroadlink("RF: 1wAEABAQEBA=\n")); // read, then noted as RF
    EXPECT_TRUE(looksLikeBroadlink(" \n{\"supportedController\": \"X\", \"commands\": {}}"));
}

TEST(Broadlink, exportReadsBackByteForByteAt38kHz_andNotesAnotherCarrier)
{
    const SignalBlock nec = *convertPronto(test::kNecCode); // 38.1 kHz
    const SignalBlock rc5 = test::recordBlock(36000, {889, 889, 1778, 889, 889, 90000});
    const SignalBlock small = test::recordBlock(38000, {329, 329, 329, 329});
    const test::TestLibrary lib = test::libraryOf({{"POWER", nec}, {"RC5", rc5}, {"", small}});
    const ExportResult out = writeBroadlink(lib.codes());
    const std::vector<std::string> notes = {
        "row 1: its carrier of 36000 Hz is not written: a Broadlink packet names none"};
    EXPECT_EQ(out.notes, notes);
    // 329 us is 10 ticks (328 us): 26 00 04 00 0A 0A 0A 0A.
    EXPECT_NE(out.text.find("\nIR_2: JgAEAAoKCgo=\n"), std::string::npos) << out.text;
    EXPECT_TRUE(looksLikeBroadlink(out.text));
    const ImportResult back = readBroadlink(out.text, "x");
    ASSERT_EQ(back.codes.size(), 3u);
    EXPECT_EQ(back.codes[0].name, "POWER");
    EXPECT_EQ(back.codes[0].recordBlock(), test::signalOf(nec));
    EXPECT_EQ(blockRuns(back.codes[1].recordBlock()), blockRuns(rc5));
    EXPECT_EQ(back.codes[1].recordBlock()[0], heldCarrier(38000).byte);
    EXPECT_EQ(back.codes[2].recordBlock(), small);

    // Every run length a block holds comes back, a long one in the 16-bit form.
    std::vector<std::uint32_t> runs;
    for (std::uint32_t micros = 40; micros < 20000; micros += 40 * 7)
        runs.push_back(micros);
    runs.push_back(126 * 40 * 40);
    const SignalBlock many = test::recordBlock(38000, runs);
    const test::TestLibrary manyLib = test::libraryOf({{"M", many}});
    const ImportResult manyBack = readBroadlink(writeBroadlink(manyLib.codes()).text, "x");
    ASSERT_EQ(manyBack.codes.size(), 1u);
    EXPECT_EQ(manyBack.codes[0].recordBlock(), many);
}

} // namespace
} // namespace tavrel
