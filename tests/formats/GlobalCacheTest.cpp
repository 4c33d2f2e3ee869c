// Global Cache sendir lists: a real code set from Global Cache's database reads as its sendir
// durations (counts of carrier periods) and decodes as its Pronto column does, each line does
// what it says or is noted, and what the export writes reads back to the same blocks.
#include "formats/GlobalCache.h"

#include "FormatTesting.h"
#include "TestCodes.h"
#include "formats/SkippedLines.h"
#include "protocols/Decode.h"
#include "signal/BlockMatchers.h"
#include "signal/ProntoConverter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace tavrel {
namespace {

// A code set line's fields: the name, the sendir command, its Pronto code.
struct CodeSetLine {
    std::string name;
    std::string sendir;
    std::string pronto;
};

std::vector<CodeSetLine> codeSet(const std::string& text)
{
    std::vector<CodeSetLine> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line.front() != '"')
            continue;
        std::vector<std::string> fields;
        std::istringstream row(line);
        std::string field;
        while (std::getline(row, field, '"'))
            if (!field.empty() && field != ",")
                fields.push_back(field);
        lines.push_back({fields[0], fields[1], fields[2]});
    }
    return lines;
}

// A sendir command's durations by the definition: count * 1000000 / frequency, rounded.
std::vector<std::uint32_t> sendirMicros(const std::string& sendir, std::uint32_t& hz)
{
    std::vector<std::string> fields;
    std::istringstream in(sendir);
    std::string field;
    while (std::getline(in, field, ','))
        fields.push_back(field);
    hz = static_cast<std::uint32_t>(std::stoul(fields[3]));
    std::vector<std::uint32_t> micros;
    for (std::size_t i = 6; i < fields.size(); ++i)
        micros.push_back(static_cast<std::uint32_t>(
            std::lround(std::stod(fields[i]) * 1000000.0 / static_cast<double>(hz))));
    return micros;
}

TEST(GlobalCache, aRealCodeSetReadsAsItsSendirCommands_andDecodesAsItsProntoColumn)
{
    const std::string text = test::dataFile("gc/onkyo-zone2.txt");
    EXPECT_TRUE(looksLikeGlobalCache(text));
    const ImportResult result = readGlobalCache(text, "onkyo-zone2.txt");
    ASSERT_FALSE(result.fileError);
    EXPECT_TRUE(result.notes.empty()) << test::notesOf(result).front();
    const std::vector<CodeSetLine> lines = codeSet(text);
    ASSERT_EQ(lines.size(), 5u);
    ASSERT_EQ(result.codes.size(), 5u);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::uint32_t hz = 0;
        const auto micros = sendirMicros(lines[i].sendir, hz);
        EXPECT_EQ(hz, 38000u);
        EXPECT_EQ(result.codes[i].name, lines[i].name);
        EXPECT_EQ(result.codes[i].recordBlock(), test::recordBlock(hz, micros)) << lines[i].name;
        // The database's own Pronto code for the same key says the same.
        const auto pronto = convertPronto(lines[i].pronto);
        ASSERT_TRUE(pronto);
        EXPECT_FALSE(decodeBlock(result.codes[i].recordBlock()).empty()) << lines[i].name;
        EXPECT_EQ(decodeBlock(result.codes[i].recordBlock()), decodeBlock(*pronto))
            << lines[i].name;
    }
    EXPECT_EQ(decodeText(result.codes[2].recordBlock()), "NEC1  D=210  S=18  F=203");
}

TEST(GlobalCache, linesAndWhatBecomesOfThem)
{
    const std::string code = "sendir,1:1,1,38000,1,1,342,171,21,21,21,1500";
    const std::vector<std::uint32_t> micros = {9000, 4500, 553, 553, 553, 39474};
    struct Case {
        std::string line;
        std::string name; // of the code read, when one is
        bool read;
        std::string note = {};
    };
    const std::vector<Case> cases = {
        {"POWER: " + code, "POWER", true},
        {"  TV power on:" + code + "  ", "TV power on", true},
        {"TV: on: " + code, "TV: on", true}, // names may hold colons
        {code, "", true},
        {"\"say \"\"hi\"\"\",\"" + code + "\",\"0000 006D\",,", "say \"hi\"", true},
        {"\"#1\", \"" + code + "\"", "#1", true},
        {"Caf\xC3\xA9: " + code, "Caf\xE9", true},
        {"sendir,1:1,1,38000,2,3,342,171,21,21,21,1500", "", true}, // repeat and offset unused
        {"POWER " + code, "", false,
         "not a sendir command (no colon between the name and \"sendir\")"},
        {"hello", "", false, "not a sendir command"},
        {"\"POWER\",\"0000 006D\"", "", false, "POWER: no sendir command in its second field"},
        {"\"POWER\" " + code, "", false, "POWER: not a code set line (\"NAME\",\"sendir,...\")"},
        {"X: sendir,1:1,1,38000,1,1,342", "X", false,
         "X: a sendir command holds a connector, an ID, a frequency, a repeat count, an offset "
         "and on/off counts"},
        {"sendir,1:1,1,38000,1,1,342,171,21", "", false, "an odd number of on/off counts (3)"},
        {"sendir,1:1,1,38000,1,1,342,171,21,21,A,B", "", false,
         "a compressed code (letters stand for pairs): not read"},
        {"sendir,1:1,1,38000,1,1,342,171,21x,21", "", false, "count 3 (\"21x\") is not a number"},
        {"sendir,1:1,1,38000,1,1,342,,21,21", "", false, "count 2 (\"\") is not a number"},
        {"sendir,1:1,1,38000,1,1,342,0099999999999,21,21", "", false,
         "count 2 (0099999999999) is not 1 to 65535"},
        {"sendir,1:1,1,38000,1,1,342,0,21,21", "", false, "count 2 (0) is not 1 to 65535"},
        {"sendir,1:1,1,38000,1,1,342,65536,21,21", "", false, "count 2 (65536) is not 1 to 65535"},
        {"sendir,1:1,1,14999,1,1,342,171", "", false,
         "its frequency \"14999\" is not 15000 to 500000 Hz"},
        {"sendir,1:1,1,500001,1,1,342,171", "", false,
         "its frequency \"500001\" is not 15000 to 500000 Hz"},
        {"sendir,1,1,38000,1,1,342,171", "", false,
         "its connector, ID, repeat count or offset is not a number"},
        {"sendir,1:1,1,38000,x,1,342,171", "", false,
         "its connector, ID, repeat count or offset is not a number"},
    };
    for (const Case& c : cases) {
        const ImportResult result = readGlobalCache("function, code1, hexcode1, code2, "
                                                    "hexcode2\n# comment\n\n" +
                                                        c.line + "\n" + code,
                                                    "x");
        ASSERT_FALSE(result.fileError) << c.line;
        ASSERT_EQ(result.codes.size(), c.read ? 2u : 1u) << c.line;
        if (c.read) {
            EXPECT_EQ(result.codes[0].name, c.name) << c.line;
            EXPECT_EQ(result.codes[0].recordBlock(), test::recordBlock(38000, micros)) << c.line;
            EXPECT_TRUE(result.notes.empty()) << c.line;
        } else {
            ASSERT_EQ(result.notes.size(), 1u) << c.line;
            EXPECT_EQ(result.notes[0].line, 4u);
            EXPECT_EQ(result.notes[0].reason, c.note) << c.line;
        }
    }
}

// The offset says where the part sent again while a key is held begins: the counts before it
// are the signal's intro, those from it its repeat, and a code written again keeps the offset.
TEST(GlobalCache, theRepeatOffsetPartsTheIntroFromTheRepeat)
{
    // NEC at 38 kHz: lead-in 342,171, then the ditto 342,85,22,3770 sent again from count 5.
    const std::string line = "NEC: sendir,1:1,1,38000,1,5,342,171,22,1500,342,85,22,3770\n";
    const ImportResult result = readGlobalCache(line, "x");
    ASSERT_EQ(result.codes.size(), 1u);
    const IrSignal& signal = result.codes[0].signal;
    const auto micros = [](std::uint32_t count) {
        return static_cast<std::uint32_t>(std::lround(count * 1e6 / 38000));
    };
    EXPECT_EQ(signal.intro, (Durations{micros(342), micros(171), micros(22), micros(1500)}));
    EXPECT_EQ(signal.repeat, (Durations{micros(342), micros(85), micros(22), micros(3770)}));
    const ExportCode code{signal, "NEC", 1, "code 1"};
    EXPECT_EQ(writeGlobalCache(std::span(&code, 1), {}).text, line);

    // An offset that starts no pair, or lies beyond the counts, repeats the whole sequence.
    for (const char* offset : {"2", "9", "0"}) {
        const ImportResult odd = readGlobalCache(
            std::string("sendir,1:1,1,38000,1,") + offset + ",342,171,22,1500\n", "x");
        ASSERT_EQ(odd.codes.size(), 1u) << offset;
        EXPECT_TRUE(odd.codes[0].signal.intro.empty()) << offset;
        EXPECT_EQ(odd.codes[0].signal.repeat.size(), 4u) << offset;
    }
}

TEST(GlobalCache, otherFilesReadAsNothing_andTheSniffKnowsSendirOnly)
{
    const std::vector<std::string> others = {
        "",
        std::string("POWER: ") + test::kExampleCode + "\n",
        "begin remote\n  name X\nend remote\n",
        "pulse 500\nspace 500\n",
        "my sendir, it was\n",
        "sendir 1:1,1,38000\n",
    };
    for (const std::string& text : others) {
        EXPECT_FALSE(looksLikeGlobalCache(text)) << text;
        const ImportResult result = readGlobalCache(text, "x");
        EXPECT_EQ(result.codeCount, 0u) << text;
        EXPECT_TRUE(result.codes.empty()) << text;
        if (text.empty()) {
            ASSERT_TRUE(result.fileError);
            EXPECT_EQ(*result.fileError, "no sendir commands found");
        }
    }
    EXPECT_TRUE(looksLikeGlobalCache("# x\n\xEF\xBB\xBFPOWER: sendir,1:1,1,38000,1,1,1,1"));
}

// Where no entry is a code, each entry's reason is noted, a refused value as it is written,
// and no file error stands in for them (the caller says that none was a code); the notes stay
// bounded however many lines are refused.
TEST(GlobalCache, everyEntrysReasonIsGivenWhenNoneIsACode)
{
    struct Case {
        std::string command; // after "sendir,1:1,1,"
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"0,1,1,342,171", "its frequency \"0\" is not 15000 to 500000 Hz"},
        {"-1,1,1,342,171", "its frequency \"-1\" is not 15000 to 500000 Hz"},
        {"100000000000000000000,1,1,342,171",
         "its frequency \"100000000000000000000\" is not 15000 to 500000 Hz"},
        {"38000,1,1,0,171", "count 1 (0) is not 1 to 65535"},
        {"38000,1,1,65536,171", "count 1 (65536) is not 1 to 65535"},
        {"38000,1,1,342,171,21", "an odd number of on/off counts (3)"},
        {"38000,1,1,342,171,ABAB", "a compressed code (letters stand for pairs): not read"},
    };
    std::string text;
    std::vector<std::string> all;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string line = "KEY" + std::to_string(i) + ": sendir,1:1,1," + cases[i].command;
        text += line + "\n";
        const std::string reason = "KEY" + std::to_string(i) + ": " + cases[i].reason;
        all.push_back("line " + std::to_string(i + 1) + ": " + reason);
        const ImportResult one = readGlobalCache(line, "x");
        ASSERT_FALSE(one.fileError) << cases[i].command;
        EXPECT_EQ(one.codeCount, 0u);
        EXPECT_EQ(test::notesOf(one), std::vector<std::string>{"line 1: " + reason});
    }
    const ImportResult none = readGlobalCache(text, "x");
    ASSERT_FALSE(none.fileError);
    EXPECT_EQ(none.codeCount, 0u);
    EXPECT_EQ(test::notesOf(none), all);

    const std::string good = "sendir,1:1,1,38000,1,1,342,171,21,1500\n";
    const ImportResult some = readGlobalCache(text + good, "x");
    ASSERT_FALSE(some.fileError);
    EXPECT_EQ(some.codes.size(), 1u);
    EXPECT_EQ(test::notesOf(some), all);

    std::string many;
    for (int i = 0; i < 3000; ++i)
        many += "junk\n";
    for (const std::string& head : {good, std::string("junk\n")}) {
        const ImportResult bounded = readGlobalCache(head + many, "x");
        EXPECT_EQ(bounded.codes.size(), head == good ? 1u : 0u);
        ASSERT_EQ(bounded.notes.size(), kNotedLines + 1);
        EXPECT_EQ(bounded.notes.back().line, 3001u);
        EXPECT_EQ(bounded.notes.back().reason,
                  head == good ? "and 2000 more lines skipped, not noted one by one"
                               : "and 2001 more lines skipped, not noted one by one");
    }
}

// For carriers of 25 kHz and more a period is at most a unit: some count lands in each unit,
// and the block comes back byte for byte. Below, the nearest count keeps each run within one
// period.
TEST(GlobalCache, exportReadsBackToTheSameBlocks_byteForByteFrom25kHz)
{
    const std::vector<std::uint32_t> micros = {9020, 4480, 560, 560, 560, 1690, 600, 41234};
    for (unsigned carrier = 9; carrier < 256; ++carrier) {
        const std::uint32_t hz = carrierHzOfByte(static_cast<std::uint8_t>(carrier));
        const SignalBlock block = test::recordBlock(hz, micros);
        const test::TestLibrary lib = test::libraryOf({{"K", block}});
        const ExportResult out = writeGlobalCache(lib.codes());
        EXPECT_TRUE(out.notes.empty()) << carrier;
        const ImportResult back = readGlobalCache(out.text, "x");
        ASSERT_EQ(back.codes.size(), 1u) << out.text;
        if (hz >= 25000) {
            EXPECT_EQ(back.codes[0].recordBlock(), block) << carrier;
            continue;
        }
        const auto want = blockRuns(block);
        const auto got = blockRuns(back.codes[0].recordBlock());
        ASSERT_EQ(got.size(), want.size()) << carrier;
        for (std::size_t i = 0; i < want.size(); ++i)
            EXPECT_LE(std::abs(static_cast<double>(got[i].micros) - want[i].micros),
                      1000000.0 / hz + kUnitMicros)
                << carrier;
    }
}

TEST(GlobalCache, exportWritesNamedSendirLines_andNotesWhatItChanges)
{
    const SignalBlock nec = *convertPronto(test::kNecCode);
    const SignalBlock plain = test::recordBlock(38000, {920, 440, 560, 1680});
    const SignalBlock endsInPulse = test::recordBlock(38000, {920, 440, 560});
    const SignalBlock fast = test::recordBlock(576000, {200, 200});
    const test::TestLibrary lib = test::libraryOf({{"POWER", nec},
                                                   {"#1", plain},
                                                   {"", endsInPulse},
                                                   {"B&O", fast},
                                                   {"E", test::blockOf({0x78, 0x01})}});
    const ExportResult out = writeGlobalCache(lib.codes());
    const std::vector<std::string> notes = {
        "row 2: it ends in a pulse; written with an off time of one period after it",
        "row 3: its carrier of 576000 Hz is written as 500000 Hz, the highest a sendir command "
        "takes",
        "row 4: no pulse to send; left out",
    };
    EXPECT_EQ(out.notes, notes);
    std::istringstream lines(out.text);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line.rfind("POWER: sendir,1:1,1,38082,1,1,", 0), 0u) << line;
    std::getline(lines, line);
    // At 38082 Hz the fewest periods that reach each run's units: 34 for 920 us (893 us),
    // 16 for 440 us (420 us), 20 for 560 us (525 us), 63 for 1680 us (1654 us).
    EXPECT_EQ(line, "\"#1\",\"sendir,1:1,1,38082,1,1,34,16,20,63\"");
    std::getline(lines, line);
    EXPECT_EQ(line, "IR_2: sendir,1:1,1,38082,1,1,34,16,20,1");
    const ImportResult back = readGlobalCache(out.text, "x");
    ASSERT_EQ(back.codes.size(), 4u);
    EXPECT_EQ(back.codes[0].recordBlock(), test::signalOf(nec));
    EXPECT_EQ(back.codes[1].name, "#1");
    EXPECT_EQ(back.codes[1].recordBlock(), plain);
}

} // namespace
} // namespace tavrel
