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
#include <nlohmann/json.hpp>

namespace tavrel {
namespace {

constexpr std::string_view kCarrierNote = kUnstatedCarrierNote;

// Ticks of 269/8192 ms as microseconds, rounded.
std::vector<std::uint32_t> microsOfTicks(const std::vector<std::uint32_t>& ticks)
{
    std::vector<std::uint32_t> micros;
    for (const std::uint32_t t : ticks)
        micros.push_back(static_cast<std::uint32_t>(std::lround(t * 269000.0 / 8192.0)));
    return micros;
}

// The packets of a JSON file's string values below "commands" or "data", decoded here by the
// published layout: type, repeat, length (little-endian), then the durations.
std::vector<std::vector<std::uint8_t>> packetsOf(const nlohmann::ordered_json& value)
{
    std::vector<std::vector<std::uint8_t>> packets;
    if (value.is_string()) {
        if (const auto bytes = base64Bytes(value.get<std::string>()))
            packets.push_back(*bytes);
    } else if (value.is_object() || value.is_array()) {
        for (const auto& item : value)
            for (auto& packet : packetsOf(item))
                packets.push_back(std::move(packet));
    }
    return packets;
}

// The ending a packet has: "00 0D 05" as its last duration ("learned"), "0D 05" straight after
// its durations ("after"), or neither (""); and whether the packet with the device's 4-byte
// header fills whole 16-byte blocks.
std::string endingOf(const std::vector<std::uint8_t>& packet)
{
    const std::size_t length = packet[2] | std::size_t{packet[3]} << 8;
    const std::size_t end = 4 + length;
    if (end > packet.size())
        return "cut";
    std::string ending;
    if (length >= 3 && packet[end - 3] == 0x00 && packet[end - 2] == 0x0D &&
        packet[end - 1] == 0x05)
        ending = "learned";
    else if (end + 2 <= packet.size() && packet[end] == 0x0D && packet[end + 1] == 0x05)
        ending = "after";
    return ending + ((packet.size() + 4) % 16 == 0 ? ", padded" : ", unpadded");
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
    EXPECT_TRUE(looksLikeBroadlinkJson(text));
    EXPECT_FALSE(looksLikeBroadlink(text)); // the lines format's sniff leaves JSON to SmartIR's
    const ImportResult result = test::placedInLibrary(readBroadlink(text, "1000.json"));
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
    EXPECT_TRUE(looksLikeBroadlinkJson(text));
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
    const ImportResult result = test::placedInLibrary(readBroadlinkJson(R"({
        "supportedController": "Broadlink",
        "commands": {"a": "JgAEAAoKCgo=", "b": 5, "c": null, "d": {"e": ["x!", "1wAEABAQEBA="]},
                     "f": "mQAEAAECAwQFBg=="}})"));
    ASSERT_FALSE(result.fileError);
    ASSERT_EQ(result.codes.size(), 1u);
    EXPECT_EQ(result.codes[0].recordBlock(),
              test::recordBlock(38000, microsOfTicks({10, 10, 10, 10})));
    const std::vector<std::string> notes = {
        "line 0: b: a number, not a code",
        "line 0: c: null, not a code",
        "line 0: d/e/1: \"x!\" is not base64",
        "line 0: d/e/2: an RF packet (315 MHz), not infrared",
        "line 0: f: not a Broadlink infrared packet (type 0x99)",
        "line 0: " + std::string(kCarrierNote),
    };
    EXPECT_EQ(test::notesOf(result), notes);

    const ImportResult hex = readBroadlinkJson(R"({"supportedController": "Broadlink",
        "commandsEncoding": "Hex", "commands": {"a": "260004000a0a0a0a", "b": "26000"}})");
    ASSERT_EQ(hex.codes.size(), 1u);
    EXPECT_EQ(hex.codes[0].recordBlock(), result.codes[0].recordBlock());
    EXPECT_EQ(hex.notes.back().reason, "b: \"26000\" is not hex digits");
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
        {"_#1: JgAEAAoKCgo=", "_#1", {10, 10, 10, 10}},
        // Base64 read as Python reads it: blanks passed over, a complete padding ends it.
        {"POWER: JgAE AAoKCgo=", "POWER", {10, 10, 10, 10}},
        {"POWER: JgAEAAoKCgo =", "POWER", {10, 10, 10, 10}},
        {"POWER: JgAEAAoK\tCgo=  ", "POWER", {10, 10, 10, 10}},
        {"POWER: JgAEAAoKCgo= junk", "POWER", {10, 10, 10, 10}},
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
         "X: \"mQAEAAECAwQFBg==\" is not a Broadlink code (base64 of a packet, alone or after "
         "\"NAME:\")"},
        {"POWER: 0000 006D 0000 0001 0010 0010",
         "",
         {},
         "POWER: \"0000 006D 0000 0001 0010 0010\" is not a Broadlink code (base64 of a packet, "
         "alone or after \"NAME:\")"},
        {"POWER: JgA=EAAoKCgo=", // a complete padding ends it: 26 00, too short for a head
         "",
         {},
         "POWER: \"JgA=EAAoKCgo=\" is not a Broadlink code (base64 of a packet, alone or after "
         "\"NAME:\")"},
        // Comments, whatever they hold.
        {"# JgAEAAoKCgo is a comment", "", {}, ""},
        {"#1: JgAEAAoKCgo=", "", {}, ""},
        {"  # POWER: JgAEAAoKCgo=", "", {}, ""},
    };
    for (const Case& c : cases) {
        const ImportResult result =
            test::placedInLibrary(readBroadlink(c.line + "\r\n\r\nEND: JgAEAAoKCgo=", "x"));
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
        EXPECT_EQ(result.codeCount, 0u) << text;
        EXPECT_TRUE(result.codes.empty());
    }
    EXPECT_TRUE(looksLikeBroadlink("RF: 1wAEABAQEBA=\n")); // read, then noted as RF
    EXPECT_TRUE(looksLikeBroadlinkJson(" \n{\"supportedController\": \"X\", \"commands\": {}}"));
    // Read, but no sniff takes a code with blanks, nor a comment.
    EXPECT_FALSE(looksLikeBroadlink("POWER: JgAE AAoKCgo=\n# name: sources/EXT1\n"));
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
    // 329 us is 10 ticks (328 us): 26 00 04 00 0A 0A 0A 0A, then 0D 05 and zeros to 12 bytes.
    EXPECT_NE(out.text.find("\nIR_2: JgAEAAoKCgoNBQAA\n"), std::string::npos) << out.text;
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

// A name that would make its line a comment, or the text JSON, gets a '_' before it: every
// code comes back (the fuzz target found a name beginning with '{' turning a file into JSON).
TEST(Broadlink, namesThatWouldMakeALineSomethingElseGetAnUnderscore)
{
    const SignalBlock code = test::recordBlock(38000, {329, 329, 329, 329});
    const test::TestLibrary lib =
        test::libraryOf({{"{ \"power\"", code}, {"#2", code}, {" # 3", code}, {"ok", code}});
    const ExportResult out = writeBroadlink(lib.codes());
    ASSERT_EQ(out.notes.size(), 3u);
    EXPECT_EQ(out.notes[0], "row 0: its name \"{ \"power\"\" would begin JSON: written as "
                            "\"_{ \"power\"\"");
    const ImportResult back = readBroadlink(out.text, "x");
    EXPECT_EQ(namesOf(back), (std::vector<std::string>{"_{ \"power\"", "_#2", "_# 3", "ok"}));
}

// SmartIR's climate file 2080 has a blank before the padding of its "off" code, which Python's
// base64 decoding (SmartIR's and Home Assistant's) passes over.
TEST(Broadlink, aBlankInBase64IsPassedOverAsPythonPassesItOver)
{
    const std::string text = test::dataFile("broadlink/smartir-sendo-2080-excerpt.json");
    const ImportResult result = readBroadlink(text, "2080.json");
    ASSERT_FALSE(result.fileError);
    EXPECT_EQ(namesOf(result), (std::vector<std::string>{"off", "cool/level1/16"}));
    const std::string off = nlohmann::json::parse(text)["commands"]["off"];
    ASSERT_NE(off.find(" =="), std::string::npos);
    // Python reads it as 220 bytes: 26 00 D8 00, 212 durations from 00 01 28 (296 ticks) and
    // 93 (147 ticks) to the 3333 ticks of 00 0D 05, then four zero bytes.
    const auto bytes = base64Bytes(off);
    ASSERT_TRUE(bytes);
    ASSERT_EQ(bytes->size(), 220u);
    std::string why;
    const auto micros = packetDurations(*bytes, why);
    ASSERT_TRUE(micros) << why;
    EXPECT_EQ(micros->size(), 212u);
    EXPECT_EQ(std::vector(micros->begin(), micros->begin() + 2), microsOfTicks({296, 147}));
    EXPECT_EQ(micros->back(), microsOfTicks({3333}).front());
    EXPECT_EQ(result.codes[0].signal, *broadlinkSignal(*bytes, why));
}

// The ticks of an infrared packet, worked out here from its bytes by the published layout.
std::vector<std::uint32_t> ticksOf(const std::vector<std::uint8_t>& packet)
{
    const std::size_t end = 4 + (packet[2] | std::size_t{packet[3]} << 8);
    std::vector<std::uint32_t> ticks;
    for (std::size_t i = 4; i < end; ++i) {
        if (packet[i] != 0) {
            ticks.push_back(packet[i]);
        } else if (i + 2 < end && (packet[i + 1] | packet[i + 2]) != 0) {
            ticks.push_back(std::uint32_t{packet[i + 1]} << 8 | packet[i + 2]);
            i += 2;
        } else {
            break; // the padding
        }
    }
    return ticks;
}

// Broadlink to Broadlink: every packet of a SmartIR climate file (two frames, 220 pairs) comes
// back with the very ticks the file holds, none cut; and every tick count a packet holds, read
// as microseconds rounded to the nearest, is written back as itself.
TEST(Broadlink, aConversionToBroadlinkGivesEveryPacketsTicksBack)
{
    for (const char* file : {"smartir-panasonic-1020-excerpt.json", "smartir-philips-1000.json",
                             "ha-broadlink-store-excerpt.json"}) {
        const std::string text = test::dataFile(std::string("broadlink/") + file);
        const nlohmann::ordered_json json = nlohmann::ordered_json::parse(text);
        const auto original = packetsOf(json.contains("data") ? json["data"] : json["commands"]);
        const ImportResult read = readBroadlink(text, file);
        std::vector<ExportCode> codes;
        for (const NamedSignal& code : read.codes)
            codes.push_back({code.signal, code.name, codes.size(), file});
        ASSERT_EQ(codes.size(), original.size());
        for (const auto& write : {writeBroadlink, writeSmartIr}) {
            const ExportResult out = write(codes, {});
            EXPECT_TRUE(out.notes.empty()) << out.notes.front();
            const ImportResult back = readBroadlink(out.text, "back");
            ASSERT_EQ(back.codes.size(), original.size());
            std::vector<std::vector<std::uint8_t>> packets;
            if (out.text.starts_with('{')) {
                packets = packetsOf(nlohmann::ordered_json::parse(out.text)["commands"]);
            } else {
                std::string_view rest = out.text;
                while (!rest.empty()) {
                    const std::string_view line = rest.substr(0, rest.find('\n'));
                    packets.push_back(*base64Bytes(line.substr(line.rfind(' ') + 1)));
                    rest.remove_prefix(line.size() + 1);
                }
            }
            ASSERT_EQ(packets.size(), original.size());
            for (std::size_t i = 0; i < packets.size(); ++i)
                EXPECT_EQ(ticksOf(packets[i]), ticksOf(original[i])) << file << " " << i;
        }
    }
    const auto panasonic =
        readBroadlink(test::dataFile("broadlink/smartir-panasonic-1020-excerpt.json"), "1020.json");
    EXPECT_EQ(panasonic.codes[0].signal.intro.size(), 440u); // 220 pairs, none cut

    // A packet's length is 16 bits: the counts go 2,000 to a code.
    for (std::uint32_t first = 1; first <= 0xFFFF; first += 2000) {
        std::vector<std::uint32_t> every;
        for (std::uint32_t t = first; t < first + 2000 && t <= 0xFFFF; ++t)
            every.push_back(t);
        const ExportCode all{
            {std::nullopt, std::nullopt, microsOfTicks(every), {}, {}}, "ALL", 0, "all"};
        const std::string line = writeBroadlink(std::span(&all, 1)).text;
        EXPECT_EQ(ticksOf(*base64Bytes(line.substr(5))), every) << first;
    }
}

// Every packet of the real files ends with 0D 05, and so does every packet Tavrel writes, in a
// whole number of 16-byte blocks with the device's header, as real packets are.
TEST(Broadlink, exportedPacketsEndAsRealOnesDo)
{
    std::vector<ExportCode> codes;
    std::vector<std::string> names;
    std::vector<ImportResult> read;
    for (const char* file :
         {"smartir-philips-1000.json", "smartir-panasonic-1020-excerpt.json",
          "ha-broadlink-store-excerpt.json", "smartir-sendo-2080-excerpt.json"}) {
        const std::string text = test::dataFile(std::string("broadlink/") + file);
        nlohmann::json json = nlohmann::json::parse(text);
        for (const auto& packet :
             packetsOf(json.contains("data") ? json["data"] : json["commands"]))
            EXPECT_EQ(endingOf(packet).substr(0, 7), "learned") << file;
        read.push_back(readBroadlink(text, file));
    }
    test::TestLibrary lib;
    std::size_t row = 0;
    for (const ImportResult& result : read)
        for (const NamedSignal& code : result.codes)
            putBlock(*lib.library, row++, code.recordBlock());
    // A code from elsewhere: its gap of 90 ms is no 3333 ticks.
    putBlock(*lib.library, row++, test::recordBlock(36000, {889, 889, 1778, 889, 889, 90000}));
    for (const auto& [text, json] : {std::pair{writeBroadlink(lib.codes()).text, false},
                                     std::pair{writeSmartIr(lib.codes()).text, true}}) {
        std::vector<std::vector<std::uint8_t>> packets;
        if (json) {
            packets = packetsOf(nlohmann::json::parse(text)["commands"]);
        } else {
            std::string_view rest = text;
            while (!rest.empty()) {
                const std::size_t end = rest.find('\n');
                const std::string_view line = rest.substr(0, end);
                packets.push_back(*base64Bytes(line.substr(line.rfind(' ') + 1)));
                rest.remove_prefix(end + 1);
            }
        }
        ASSERT_EQ(packets.size(), row);
        std::size_t after = 0;
        for (const auto& packet : packets) {
            const std::string ending = endingOf(packet);
            EXPECT_TRUE(ending == "learned, padded" || ending == "after, padded") << ending;
            after += ending == "after, padded";
        }
        EXPECT_GE(after, 1u);
        if (!json) { // the code from elsewhere
            EXPECT_EQ(endingOf(packets.back()), "after, padded");
        }
    }
}

// A packet names no carrier: an export says so once, naming the first code and the count.
TEST(Broadlink, theUnwrittenCarrierIsNotedOncePerExport)
{
    std::vector<std::pair<std::string, SignalBlock>> rows;
    for (std::uint32_t i = 0; i < 44; ++i)
        rows.emplace_back("K" + std::to_string(i),
                          test::recordBlock(i % 2 == 0 ? 36000 : 40000, {889, 889, 1778, 90000}));
    rows.emplace_back("AT38", test::recordBlock(38000, {889, 889, 1778, 90000}));
    const test::TestLibrary lib = test::libraryOf(rows);
    const std::vector<std::string> notes = {
        "row 0 and 43 more codes: their carriers (" +
        std::to_string(carrierHzOfByte(heldCarrier(36000).byte)) + " to " +
        std::to_string(carrierHzOfByte(heldCarrier(40000).byte)) +
        " Hz) are not written: a Broadlink packet names none"};
    EXPECT_EQ(writeBroadlink(lib.codes()).notes, notes);
    EXPECT_EQ(writeSmartIr(lib.codes()).notes, notes);
}

// The JSON export is a SmartIR code file: the keys SmartIR's media player loads, the codes
// nested by the '/' of their names as the reader names them, so a real file comes back with
// the same keys and the same ticks.
TEST(Broadlink, theJsonExportIsASmartIrCodeFileThatReadsBack)
{
    const std::string text = test::dataFile("broadlink/smartir-philips-1000.json");
    const ImportResult read = readBroadlink(text, "1000.json");
    std::vector<std::pair<std::string, SignalBlock>> rows;
    for (const NamedSignal& code : read.codes)
        rows.emplace_back(code.name, code.recordBlock());
    const test::TestLibrary lib = test::libraryOf(rows);
    const ExportResult out = writeSmartIr(lib.codes());
    EXPECT_TRUE(out.notes.empty()) << out.notes.front();
    const nlohmann::json written = nlohmann::json::parse(out.text);
    EXPECT_EQ(written["supportedController"], "Broadlink");
    EXPECT_EQ(written["commandsEncoding"], "Base64");
    EXPECT_TRUE(written["manufacturer"].is_string());
    EXPECT_TRUE(written["supportedModels"].is_array());
    // The same keys as the real file's; its list of two codes comes back as their positions.
    nlohmann::json original = nlohmann::json::parse(text)["commands"];
    auto& channel = original["sources"]["Channel 11"];
    channel = nlohmann::json{{"1", channel[0]}, {"2", channel[1]}};
    const auto keysOf = [](const nlohmann::json& commands) {
        std::vector<std::string> keys; // sorted, as nlohmann keeps an object's keys
        const nlohmann::json flat = commands.flatten();
        for (const auto& item : flat.items())
            keys.push_back(item.key());
        return keys;
    };
    EXPECT_EQ(keysOf(written["commands"]), keysOf(original));
    EXPECT_TRUE(looksLikeBroadlinkJson(out.text));
    const ImportResult back = readBroadlinkJson(out.text);
    ASSERT_FALSE(back.fileError);
    EXPECT_EQ(namesOf(back), namesOf(read));
    for (std::size_t i = 0; i < back.codes.size(); ++i)
        EXPECT_EQ(back.codes[i].recordBlock(), read.codes[i].recordBlock()) << i;

    // A name whose place is taken goes to the top under its whole name.
    const SignalBlock code = test::recordBlock(38000, {329, 329, 329, 329});
    const test::TestLibrary clash = test::libraryOf(
        {{"power", code}, {"power", code}, {"power/on", code}, {"tv/on", code}, {"tv", code}});
    const ExportResult clashed = writeSmartIr(clash.codes());
    const std::vector<std::string> notes = {"row 1: \"power\" is taken: written as \"power (2)\"",
                                            "row 4: \"tv\" is taken: written as \"tv (2)\""};
    EXPECT_EQ(clashed.notes, notes);
    const nlohmann::json commands = nlohmann::json::parse(clashed.text)["commands"];
    EXPECT_EQ(keysOf(commands), (std::vector<std::string>{"/power", "/power (2)", "/power~1on",
                                                          "/tv (2)", "/tv/on"}));
    EXPECT_EQ(namesOf(readBroadlinkJson(clashed.text)),
              (std::vector<std::string>{"power", "power (2)", "power/on", "tv/on", "tv (2)"}));
}

// Where no entry of a file is a code, each entry's reason is told all the same, and the caller
// says that nothing was found.
TEST(Broadlink, whereNoEntryIsACodeEachSaysWhy)
{
    const ImportResult fan =
        readBroadlink(test::dataFile("broadlink/smartir-kaze-fan-1000-excerpt.json"), "1000.json");
    ASSERT_FALSE(fan.fileError);
    EXPECT_EQ(fan.codeCount, 0u);
    EXPECT_EQ(test::notesOf(fan),
              (std::vector<std::string>{"line 0: off: an RF packet (433 MHz), not infrared"}));
    const ImportResult lines = readBroadlink("HEAD: JgD//wEC\n"
                                             "ZEROS: AAAAAAAAAAA=\n"
                                             "RF: sgAEABAQEBA=\n"
                                             "NONE: JgAAAA==\n"
                                             "# OFF: JgAEAAoKCgo=\n",
                                             "x.txt");
    ASSERT_FALSE(lines.fileError);
    EXPECT_EQ(lines.codeCount, 0u);
    const std::vector<std::string> notes = {
        "line 1: HEAD: its head gives 65535 bytes of durations, it holds 2",
        "line 2: ZEROS: \"AAAAAAAAAAA=\" is not a Broadlink code (base64 of a packet, alone or "
        "after \"NAME:\")",
        "line 3: RF: an RF packet (433 MHz), not infrared",
        "line 4: NONE: a packet without durations",
    };
    EXPECT_EQ(test::notesOf(lines), notes);
}

// Hostile JSON: a key of 1 MB holding 2,000 values, keys of 1 MB nested 14 deep: what is kept
// of each key is its first 200 bytes, so the notes stay small; a million lines that are no
// code keep a thousand notes and a count.
TEST(Broadlink, hostileFilesAreReadInBoundedMemory)
{
    const std::string longKey(1 << 20, 'k');
    std::string wide = R"({"supportedController": "Broadlink", "commands": {")" + longKey + "\": [";
    for (int i = 0; i < 2000; ++i)
        wide += i == 0 ? "1" : ",1";
    wide += "]}}";
    std::string deep = R"({"supportedController": "Broadlink", "commands": )";
    for (int i = 0; i < 14; ++i)
        deep += "{\"" + longKey + "\": ";
    deep += "1" + std::string(14, '}') + "}";
    for (const std::string* text : {&wide, &deep}) {
        const ImportResult result = readBroadlinkJson(*text);
        ASSERT_FALSE(result.fileError) << *result.fileError;
        std::size_t bytes = 0;
        for (const ImportNote& note : result.notes)
            bytes += note.reason.size();
        EXPECT_LE(bytes, result.notes.size() * 14 * 201 + 100);
        const std::string& first = result.notes.front().reason;
        EXPECT_EQ(first.substr(first.size() - 20), "a number, not a code");
        EXPECT_EQ(result.notes.size(), text == &wide ? 1001u : 1u);
    }
    std::string junk;
    for (int i = 0; i < 1000000; ++i)
        junk += "x\n";
    const ImportResult many = readBroadlink(junk, "junk.txt");
    ASSERT_EQ(many.notes.size(), 1001u);
    EXPECT_EQ(many.notes.back().reason, "and 999000 more entries that are no code or were changed");
}

} // namespace
} // namespace tavrel
