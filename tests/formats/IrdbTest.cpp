// IRDB files: real ones import to the durations their protocol's definition gives, rows that
// are no code are skipped with their line and reason, quoted fields and odd spacing read as
// IRDB writes them, every row is read and the notes stay bounded.
#include "formats/Irdb.h"

#include "FormatTesting.h"
#include "formats/Import.h"
#include "formats/Registry.h"
#include "protocols/Decode.h"
#include "signal/Durations.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace tavrel {
namespace {

std::string readData(const std::string& name)
{
    std::ifstream file(std::string(TAVREL_TEST_DATA) + "/irdb/" + name, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// NEC1 and NECx frames as {38.4k,564}<1,-1|1,-3>(LEAD,-8,D:8,S:8,F:8,~F:8,1,^108m) writes
// them, written out here unit by unit.
Durations necFrame(std::uint32_t leadUnits, std::uint32_t d, std::uint32_t s, std::uint32_t f)
{
    Durations frame = {leadUnits * 564, 8 * 564};
    for (const std::uint32_t byte : {d, s, f, ~f & 0xFFu})
        for (int bit = 0; bit < 8; ++bit) {
            frame.push_back(564);
            frame.push_back((byte >> bit & 1u) != 0 ? 3 * 564 : 564);
        }
    frame.push_back(564);
    std::uint32_t sent = 0;
    for (const std::uint32_t micros : frame)
        sent += micros;
    frame.push_back(108000 - sent);
    return frame;
}

SignalBlock necBlock(const Durations& durations)
{
    std::vector<BurstPair> pairs;
    for (std::size_t i = 0; i < durations.size(); i += 2)
        pairs.push_back({durations[i], durations[i + 1]});
    return encodeBlock(4608000 / 38400 - 1, pairs, Destination::Record).block;
}

TEST(Irdb, realFilesImportToTheDurationsOfTheirProtocol)
{
    // NEC1 with subdevice -1: S is 255 - D; the first frame, then the ditto 16,-4,1.
    const ImportResult adcom = readCodes(readData("Adcom-Tuner-26,-1.csv"), "26,-1.csv");
    ASSERT_FALSE(adcom.fileError) << *adcom.fileError;
    EXPECT_TRUE(adcom.notes.empty());
    ASSERT_EQ(adcom.codes.size(), 26u);
    const std::vector<std::pair<std::string, std::uint32_t>> someRows = {
        {"POWER", 128}, {"MUTE", 130}, {"TUNING >", 140}, {"MASTER VOL ^", 213}};
    for (const auto& row : someRows) {
        const std::string& name = row.first;
        const std::uint32_t f = row.second;
        const auto code = std::find_if(adcom.codes.begin(), adcom.codes.end(),
                                       [&](const NamedSignal& c) { return c.name == name; });
        ASSERT_NE(code, adcom.codes.end()) << name;
        Durations sent = necFrame(16, 26, 255 - 26, f);
        sent.insert(sent.end(), {9024, 2256, 564, 108000 - 9024 - 2256 - 564});
        EXPECT_EQ(code->recordBlock(), necBlock(sent)) << name;
        EXPECT_EQ(decodeText(code->recordBlock()), "NEC1  D=26  F=" + std::to_string(f));
    }
    EXPECT_EQ(adcom.codes.back().name, "MASTER VOL ^");

    // NECx2 and NEC2 send their frame again whole; a row without a functionname is named
    // after its code.
    const ImportResult samsung = readCodes(readData("Samsung-VCR-2,2.csv"), "2,2.csv");
    ASSERT_FALSE(samsung.fileError);
    EXPECT_TRUE(samsung.notes.empty());
    ASSERT_EQ(samsung.codes.size(), 13u);
    EXPECT_EQ(samsung.codes[0].name, "NECx2 D=2 S=2 F=130");
    EXPECT_EQ(samsung.codes[4].name, "FORWARD 1");
    EXPECT_EQ(samsung.codes[11].name, "NEC2 D=2 S=2 F=144");
    Durations twice = necFrame(8, 2, 2, 130);
    twice.insert(twice.end(), twice.begin(), twice.end());
    EXPECT_EQ(samsung.codes[0].recordBlock(), necBlock(twice));
    EXPECT_EQ(decodeText(samsung.codes[7].recordBlock()), "NECx2  D=2  S=2  F=137");
    EXPECT_EQ(decodeText(samsung.codes[12].recordBlock()), "NEC2  D=2  S=2  F=208");

    // Aiwa's rows render from the table's Aiwa and decode back to their numbers.
    const ImportResult aiwa = readCodes(readData("Aiwa-72,0.csv"), "72,0.csv");
    ASSERT_FALSE(aiwa.fileError) << *aiwa.fileError;
    EXPECT_EQ(aiwa.codeCount, 16u);
    EXPECT_TRUE(aiwa.notes.empty());
    ASSERT_EQ(aiwa.codes.size(), 16u);
    for (const NamedSignal& code : aiwa.codes)
        EXPECT_EQ(decodeText(code.recordBlock()).rfind("Aiwa  D=72  S=0  F=", 0), 0u)
            << code.name << ": " << decodeText(code.recordBlock());

    // IRDB's own headers of other forms: "function" for the name's column, a tab for a
    // comma; names indented, read without the blanks.
    struct OtherHeader {
        std::string file;
        std::size_t codes;
        std::string first, firstCode, last, lastCode;
    };
    const std::vector<OtherHeader> others = {
        {"Ezcoo-HDMI_Matrix_Switch_4x2_ARC-128,-1.csv", 11, "OUT1_IN1", "NEC1  D=128  F=1",
         "POWER_TOGGLE", "NEC1  D=128  F=3"},
        {"Monitor_Mobile-camera-134,107.csv", 6, "Left Arrow", "NEC1  D=134  S=107  F=4",
         "Video select", "NEC1  D=134  S=107  F=27"},
    };
    for (const OtherHeader& other : others) {
        const std::string text = readData(other.file);
        EXPECT_TRUE(looksLikeIrdb(text)) << other.file;
        const ImportResult read = readCodes(text, other.file);
        ASSERT_FALSE(read.fileError) << other.file << ": " << *read.fileError;
        EXPECT_TRUE(read.notes.empty()) << other.file;
        ASSERT_EQ(read.codes.size(), other.codes) << other.file;
        EXPECT_EQ(read.codes.front().name, other.first);
        EXPECT_EQ(decodeText(read.codes.front().recordBlock()), other.firstCode);
        EXPECT_EQ(read.codes.back().name, other.last);
        EXPECT_EQ(decodeText(read.codes.back().recordBlock()), other.lastCode);
    }
}

const std::string kHeader = "functionname,protocol,device,subdevice,function\n";

TEST(Irdb, rowsThatAreNoCodeAreSkippedWithTheirLineAndReason)
{
    const ImportResult result = readIrdb(kHeader + "POWER,NEC1,4,-1,8\n"  // 2
                                                   "\n"                   // 3: blank
                                                   "A,NEC1,4,-1,300\n"    // 4
                                                   "B,Blorp,1,0,2\n"      // 5
                                                   "C,Sony12,1,0,21\n"    // 6: Sony12 has no S
                                                   "D,NEC1,4,,8\n"        // 7
                                                   "E,NEC1,4,-1\n"        // 8
                                                   "F,NEC1,4,-1,8,9\n"    // 9
                                                   "\"G,NEC1,4,-1,8\n"    // 10
                                                   "\"H\"x,NEC1,4,-1,8\n" // 11
                                                   ",MCE,4,-1,8\n"        // 12
                                                   "I,RC5,x,-1,8\r\n"     // 13
                                                   "J,NEC1,-1,-1,9\n"     // 14: D none
                                                   "K,Jerrold,-1,-1,9\n"  // 15: no D
                                                   "L,NEC1,0x04,-1,0x9\n" // 16: hex
                                                   "MUTE,NEC1,4,-1,9\n",  // 17
                                         "x.csv");
    ASSERT_FALSE(result.fileError);
    ASSERT_EQ(result.codes.size(), 4u);
    EXPECT_EQ(result.codes[0].name, "POWER");
    EXPECT_EQ(result.codes[1].name, "K");
    EXPECT_EQ(result.codes[2].name, "L");
    EXPECT_EQ(result.codes[2].signal, result.codes[3].signal); // 0x04, 0x9 are 4 and 9
    EXPECT_EQ(result.codes[3].name, "MUTE");
    const std::vector<ImportNote> want = {
        {4, "A: F=300 out of range 0-255"},
        {5, "B: unknown protocol \"Blorp\""},
        {6, "C: Sony12 has no parameter S (its parameters: D, F)"},
        {7, "D: S= is not a number (decimal, or hex after 0x)"},
        {8, "4 fields, not the header's 5"},
        {9, "6 fields, not the header's 5"},
        {10, "not a row of five fields (field 1: its double quote is not closed)"},
        {11, "not a row of five fields (field 1: something follows its closing double quote)"},
        {12, "MCE needs S (0-255)"},
        {13, "I: D=x is not a number (decimal, or hex after 0x)"},
        {14, "J: NEC1 needs D (0-255)"},
    };
    ASSERT_EQ(result.notes.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(result.notes[i].line, want[i].line) << i;
        EXPECT_EQ(result.notes[i].reason, want[i].reason) << i;
    }
}

// Quoted names keep their commas and quotes; a quote inside an unquoted field is a character
// like any other; protocol names and blanks around numbers are taken as IRDB files have them.
TEST(Irdb, quotedFieldsAndSpacingReadAsWritten)
{
    const ImportResult result = readIrdb("\xEF\xBB\xBF"
                                         "FunctionName, Protocol ,DEVICE,subdevice,function\r\n"
                                         "\"SP-A, FRONT\",Denon,2,-1,238\r\n"
                                         "CURSOR \"OK\",Sony15,186,-1,24\r\n"
                                         "0 ?!\",NEC1,96,-1,12\r\n"
                                         "\"say \"\"hi\"\"\" , nec1 , 1 , -1 , 1 \r\n"
                                         "\"\",SONY12,1,\"-1\",21\r\n"
                                         "A name longer than thirty-one characters,rc5,0,-1,12",
                                         "x.csv");
    ASSERT_FALSE(result.fileError);
    EXPECT_TRUE(result.notes.empty()) << result.notes[0].reason;
    ASSERT_EQ(result.codes.size(), 6u);
    const std::vector<std::pair<std::string, std::string>> want = {
        {"SP-A, FRONT", "Denon  D=2  F=238"},
        {"CURSOR \"OK\"", "Sony15  D=186  F=24"},
        {"0 ?!\"", "NEC1  D=96  F=12"},
        {"say \"hi\"", "NEC1  D=1  F=1"},
        {"Sony12 D=1 F=21", "Sony12  D=1  F=21"},
        {"A name longer than thirty-one c", "RC5  D=0  F=12  T=0"},
    };
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(result.codes[i].name, want[i].first);
        EXPECT_EQ(decodeText(result.codes[i].recordBlock()), want[i].second) << want[i].first;
    }
}

TEST(Irdb, theHeaderLineSaysItIsAnIrdbFile)
{
    struct Case {
        std::string text;
        bool irdb;
    };
    const std::vector<Case> cases = {
        {kHeader, true},
        {"functionname,protocol,device,subdevice,function", true},
        {"\xEF\xBB\xBF FUNCTIONNAME , protocol,device,subdevice,function\r\nx", true},
        {"\"functionname\",\"protocol\",\"device\",\"subdevice\",\"function\"\n", true},
        {"functionname,protocol,device,subdevice\n", false},
        {"functionname,protocol,device,subdevice,function,extra\n", false},
        {"functionname;protocol;device;subdevice;function\n", false},
        {"\nfunctionname,protocol,device,subdevice,function\n", false},
        {"Function,Protocol,Device,Subdevice,Function\n", true},
        {"functionname\tprotocol\tdevice\tsubdevice\tfunction\n", true},
        {"function,protocol,device,subdevice\n", false},
        {"functionname,protocol,device,subdevice,functionname\n", false},
        {"name,protocol,device,subdevice,function\n", false},
        {"POWER,NEC1,4,-1,8\n", false},
        {"POWER: 0000 006D 0000 0001 0020 0020\n", false},
        {"begin remote\n", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(looksLikeIrdb(c.text), c.irdb) << c.text;
        const Format* format = sniffFormat(c.text);
        ASSERT_NE(format, nullptr);
        EXPECT_EQ(format->id == "irdb", c.irdb) << c.text;
    }
    const ImportResult headless = readIrdb("POWER,NEC1,4,-1,8\n", "x.csv");
    ASSERT_TRUE(headless.fileError);
    EXPECT_EQ(*headless.fileError, "not an IRDB file: its first line is not "
                                   "\"functionname,protocol,device,subdevice,function\"");
}

// Every row is read, however many (a conversion takes them all; an import into a library
// places what fits); skipped rows are noted one by one up to 1000, the rest counted.
TEST(Irdb, everyRowIsRead_skippedRowsAreNotedUpToAThousand)
{
    std::string many = kHeader;
    for (int i = 0; i < 1100; ++i)
        many += "  K" + std::to_string(i) + " ,NEC1,1,-1," + std::to_string(i % 256) + "\n";
    const ImportResult full = readIrdb(many, "many.csv");
    ASSERT_EQ(full.codes.size(), 1100u);
    EXPECT_EQ(full.codes[1023].name, "K1023");
    EXPECT_EQ(full.codes.back().name, "K1099");
    EXPECT_EQ(decodeText(full.codes.back().recordBlock()), "NEC1  D=1  F=75");
    EXPECT_TRUE(full.notes.empty());

    std::string bad = kHeader + "K,NEC1,1,-1,1\n";
    for (int i = 0; i < 1500; ++i)
        bad += "x\n";
    const ImportResult skipped = readIrdb(bad, "bad.csv");
    ASSERT_EQ(skipped.codes.size(), 1u);
    ASSERT_EQ(skipped.notes.size(), 1001u);
    EXPECT_EQ(skipped.notes[999].line, 1002u);
    EXPECT_EQ(skipped.notes[1000].line, 1502u);
    EXPECT_EQ(skipped.notes[1000].reason, "and 500 more rows skipped, not noted one by one");
}

} // namespace
} // namespace tavrel
