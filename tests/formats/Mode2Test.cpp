// mode2 text: a real capture printed by mode2 reads as the one code it holds, what LIRC's
// irsimsend logs for a remote reads as the durations it sent, line by line what each line
// does, and what the export writes reads back to the same blocks and names.
#include "formats/Mode2.h"

#include "Corpus.h"
#include "FormatTesting.h"
#include "Irsimsend.h"
#include "TempDir.h"
#include "TestCodes.h"
#include "protocols/Decode.h"
#include "signal/BlockMatchers.h"
#include "signal/ProntoConverter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace tavrel {
namespace {

using test::recordBlock;

// The capture's own pulses and spaces after the silence before it (its first line) and up to
// the "pulse 140477" with which older mode2 prints the receiver's timeout.
std::vector<std::uint32_t> crowpiDurations()
{
    std::istringstream in(test::dataFile("mode2/crowpi-play-pause.txt"));
    std::vector<std::uint32_t> durations;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind;
        std::uint32_t micros = 0;
        if ((words >> kind >> micros) && (kind == "pulse" || kind == "space") && micros < 100000)
            durations.push_back(micros);
    }
    return durations;
}

TEST(Mode2, aRealCaptureIsOneNecCodeWithItsRepeat_theHeaderLinesNoted)
{
    const ImportResult result = readMode2(test::dataFile("mode2/crowpi-play-pause.txt"), "x");
    ASSERT_FALSE(result.fileError);
    ASSERT_EQ(result.codes.size(), 1u);
    EXPECT_EQ(result.codes[0].name, "capture 1");
    std::vector<std::uint32_t> durations = crowpiDurations();
    ASSERT_EQ(durations.size(), 71u); // lead-in, 32 bits, stop, gap, the repeat's three
    EXPECT_EQ(durations.front(), 9064u);
    EXPECT_EQ(durations.back(), 612u);
    durations.push_back(120000); // the timeout, held to 120 ms
    EXPECT_EQ(result.codes[0].recordBlock(), recordBlock(38000, durations));
    EXPECT_EQ(decodeText(result.codes[0].recordBlock()), "NEC1  D=0  F=67")
        << "a real NEC capture reads as NEC";
    const std::vector<std::string> notes = {
        "line 1: not a mode2 line (pulse, space, timeout or carrier and a number)",
        "line 2: not a mode2 line (pulse, space, timeout or carrier and a number)",
        "line 3: not a mode2 line (pulse, space, timeout or carrier and a number)",
    };
    EXPECT_EQ(test::notesOf(result), notes);
}

// A remote whose codes end in a gap of more than 120 ms, so that irsimsend's log parts them.
const char* const kRemote = R"(
begin remote
  name  TEST
  bits           16
  flags SPACE_ENC
  eps            30
  aeps          100
  header       9000  4500
  one           560  1690
  zero          560   560
  ptrail        560
  pre_data_bits   16
  pre_data       0x04FB
  gap          150000
  begin codes
    KEY_POWER  0x08F7
    KEY_MUTE   0x10EF
    KEY_OK     0x44BB
  end codes
end remote
)";

TEST(Mode2, whatIrsimsendLogsReadsAsTheDurationsItSent)
{
    test::TempDir dir;
    const auto sent = test::irsimsend(dir, kRemote, 120000);
    ASSERT_EQ(sent.size(), 3u);
    std::ifstream log(dir.file("simsend.out"));
    const std::string text((std::istreambuf_iterator<char>(log)), {});
    EXPECT_TRUE(looksLikeMode2(text));
    const ImportResult result = readMode2(text, "simsend.out");
    ASSERT_FALSE(result.fileError);
    EXPECT_TRUE(result.notes.empty());
    ASSERT_EQ(result.codes.size(), 3u);
    for (std::size_t i = 0; i < sent.size(); ++i) {
        std::vector<std::uint32_t> durations = sent[i];
        ASSERT_GE(durations.back(), 120000u);
        durations.back() = 120000; // the gap, held
        EXPECT_EQ(result.codes[i].recordBlock(), recordBlock(38000, durations)) << i;
        EXPECT_EQ(result.codes[i].name, "capture " + std::to_string(i + 1));
    }
    EXPECT_EQ(decodeText(result.codes[1].recordBlock()), "NEC1  D=32  F=8");
}

TEST(Mode2, linesAndWhatBecomesOfThem)
{
    struct Case {
        std::string text;
        std::vector<std::vector<std::uint32_t>> codes; // durations of each code
        std::uint32_t carrierHz;                       // of every code
        std::vector<std::string> notes;
        std::vector<std::string> names = {};
    };
    const std::string notMode2 = "not a mode2 line (pulse, space, timeout or carrier and a number)";
    const std::vector<Case> cases = {
        {"pulse 900\nspace 450\npulse 560\ntimeout 30000\n", {{900, 450, 560, 30000}}, 38000, {}},
        // ir-ctl's carrier report comes after the code's last pulse: it is that code's.
        {"pulse 600\nspace 600\npulse 1200\ncarrier 40004\nspace 16777215\n",
         {{600, 600, 1200, 120000}},
         40004,
         {}},
        {"carrier 36000\r\npulse 500\r\nspace 500\r\npulse 500\r\n", {{500, 500, 500}}, 36000, {}},
        // The silence before a code, and pulses or spaces in a row, add up.
        {"space 5000\ntimeout 3\nspace 7\npulse 300\npulse 200\nspace 100\nspace 50\npulse 9\n",
         {{500, 150, 9}},
         38000,
         {}},
        // Spaces that reach 120 ms together end the code; NEC's own 40 ms gap does not.
        {"pulse 560\nspace 40000\npulse 560\nspace 60000\nspace 60000\npulse 700\nspace 1\n",
         {{560, 40000, 560, 120000}, {700, 1}},
         38000,
         {}},
        // A pulse of 120 ms or more is older mode2's timeout, also before any code.
        {"pulse 140000\npulse 560\nspace 560\npulse 560\npulse 140477\n",
         {{560, 560, 560, 120000}},
         38000,
         {}},
        {"# name: POWER\npulse 1\ntimeout 2\n# name: Caf\xC3\xA9\n# name: LAST\npulse 3\n",
         {{1, 2}, {3}},
         38000,
         {},
         {"POWER", "LAST"}},
        {"pulse 0\nspace 9\npulse 10\n", {{10}}, 38000, {}},
        // Where timeout lines end the codes, a long space is inside one; so is a space of 0
        // after a timeout, which begins none.
        {"space 3\npulse 560\nspace 200000\npulse 560\ntimeout 125000\nspace 900000\n"
         "pulse 7\nspace 130000\nspace 1\npulse 8\n",
         {{560, 200000, 560, 120000}, {7, 130001, 8}},
         38000,
         {}},
        // A name comment begins the next code, an open one ends there.
        {"pulse 5\nspace 6\npulse 7\n# name: NEXT\npulse 8\ntimeout 9\n",
         {{5, 6, 7}, {8, 9}},
         38000,
         {},
         {"capture 1", "NEXT"}},
        {"pulse 1\n  timeout\t3\npulse 2\nspace 130000\npulse 4\n# timeout 5\n",
         {{1, 3}, {2, 130000, 4}},
         38000,
         {}},
        {"pulse 1\nspace 130000\npulse 2\ntimeouts 5\n",
         {{1, 120000}, {2}},
         38000,
         {"line 4: not a mode2 line (pulse, space, timeout or carrier and a number)"}},
        // A space of 0 us parts nothing: the pulses on either side are one, as written back.
        {"pulse 1200\nspace 0\npulse 1200\nspace 600\npulse 600\n", {{2400, 600, 600}}, 38000, {}},
        {"pulse 16777215\npulse 10\npulse 16777216\npulse -5\npulse 0x10\npulse 12 34\n"
         "PULSE 5\npulse\nspace 5 us\n",
         {{10}},
         38000,
         {"line 3: pulse 16777216 is beyond mode2's largest, 16777215 us", "line 4: " + notMode2,
          "line 5: " + notMode2, "line 6: " + notMode2, "line 7: " + notMode2,
          "line 8: " + notMode2, "line 9: " + notMode2}},
        {"carrier 12000\npulse 10\n",
         {{10}},
         18000,
         {"line 2: capture 1: carrier 12000 Hz is beyond what a block holds (18000 to 4608000 "
          "Hz): stored as 18000 Hz"}},
    };
    for (const Case& c : cases) {
        const ImportResult result = test::placedInLibrary(readMode2(c.text, "x"));
        ASSERT_FALSE(result.fileError) << c.text;
        ASSERT_EQ(result.codes.size(), c.codes.size()) << c.text;
        for (std::size_t i = 0; i < c.codes.size(); ++i) {
            EXPECT_EQ(result.codes[i].recordBlock(), recordBlock(c.carrierHz, c.codes[i]))
                << c.text;
            const std::string name =
                i < c.names.size() ? c.names[i] : "capture " + std::to_string(i + 1);
            EXPECT_EQ(result.codes[i].name, name) << c.text;
        }
        // A capture without a carrier line names none; the library says once what it stores.
        std::vector<std::string> notes = c.notes;
        const bool stated = c.text.find("carrier") != std::string::npos;
        if (!stated && !c.codes.empty())
            notes.insert(notes.begin(), "line 0: " + std::string(kUnstatedCarrierNote));
        EXPECT_EQ(test::notesOf(result), notes) << c.text;
    }
}

// What an attacker might write: a carrier beyond any a signal holds is refused as written,
// never held at a number it does not say; where no line is a code, each line's reason is
// noted; notes on skipped lines stay bounded.
TEST(Mode2, hostileLinesAreSaidAsWritten_andTheNotesStayBounded)
{
    const ImportResult carrier =
        readMode2("carrier 99999999999\npulse 10\ncarrier 4294967295\npulse 7\n", "x");
    ASSERT_EQ(carrier.codes.size(), 1u);
    EXPECT_EQ(carrier.codes[0].signal.carrierHz, std::optional<std::uint32_t>(4294967295u));
    EXPECT_EQ(carrier.codes[0].signal.intro, (Durations{17, 0})) << "pulses in a row add up";
    EXPECT_EQ(test::notesOf(carrier),
              std::vector<std::string>{"line 1: carrier 99999999999 Hz is beyond the highest "
                                       "carrier a signal holds, 4294967295 Hz"});

    const ImportResult none = readMode2("space 5\ncarrier 99999999999\njunk\n", "x");
    ASSERT_FALSE(none.fileError) << "the notes say why, the caller that no code was found";
    EXPECT_EQ(none.codeCount, 0u);
    EXPECT_EQ(test::notesOf(none),
              (std::vector<std::string>{"line 2: carrier 99999999999 Hz is beyond the highest "
                                        "carrier a signal holds, 4294967295 Hz",
                                        "line 3: not a mode2 line (pulse, space, timeout or "
                                        "carrier and a number)"}));

    std::string junk = "pulse 5\n";
    for (int i = 0; i < 2500; ++i)
        junk += "x\n";
    const ImportResult bounded = readMode2(junk, "x");
    ASSERT_EQ(bounded.codes.size(), 1u);
    ASSERT_EQ(bounded.notes.size(), 1001u);
    EXPECT_EQ(bounded.notes[999].line, 1001u);
    EXPECT_EQ(bounded.notes.back().line, 2501u);
    EXPECT_EQ(bounded.notes.back().reason, "and 1500 more lines skipped, not noted one by one");
}

TEST(Mode2, aCodeLongerThanARecordIsCutAndSaysSoAtItsFirstPulse)
{
    std::string text = "carrier 38000\nspace 100\n";
    for (int i = 0; i < 150; ++i)
        text += "pulse 500\nspace 500\n";
    const ImportResult result = test::placedInLibrary(readMode2(text, "x"));
    ASSERT_EQ(result.codes.size(), 1u);
    ASSERT_EQ(result.notes.size(), 1u);
    EXPECT_EQ(result.notes[0].line, 3u);
    EXPECT_EQ(result.notes[0].reason,
              "capture 1: too long for a library record (223 bytes), 111 of its 150 pairs kept");
    EXPECT_NE(result.codes[0].recordBlock()[kNameOffset - 1], 0);
}

TEST(Mode2, otherFilesReadAsNothing_andTheSniffKnowsMode2Only)
{
    const std::vector<std::string> others = {
        "",
        "space 1000\ntimeout 5000\n",
        std::string("POWER: ") + test::kExampleCode + "\n",
        "begin remote\n  name X\nend remote\n",
        "Filetype: IR signals file\nVersion: 1\n",
        "sendir,1:1,1,38000,1,1,10,10\n",
        "pulse: 0000 006D 0000 0001 0010 0010\n",
    };
    for (const std::string& text : others) {
        EXPECT_FALSE(looksLikeMode2(text)) << text;
        const ImportResult result = readMode2(text, "x");
        EXPECT_TRUE(result.codes.empty()) << text;
        if (!text.empty() && text.front() == 's' && text[1] == 'p') {
            ASSERT_TRUE(result.fileError);
            EXPECT_EQ(*result.fileError, "no pulses found: nothing in the file is a mode2 capture");
        }
    }
    EXPECT_TRUE(looksLikeMode2(test::dataFile("mode2/crowpi-play-pause.txt")));
    EXPECT_TRUE(looksLikeMode2(test::dataFile("mode2/ir-ctl-sony-tail.txt")));
    EXPECT_TRUE(looksLikeMode2("\xEF\xBB\xBFpulse 5\r\n"));
}

TEST(Mode2, exportReadsBackToTheSameBlocksAndNames)
{
    const SignalBlock nec = *convertPronto(test::kNecCode);
    const SignalBlock example = *convertPronto(test::kExampleCode);
    SignalBlock at36k = recordBlock(36000, {889, 889, 1778, 889, 889, 90000});
    const test::TestLibrary lib =
        test::libraryOf({{"POWER", nec}, {"", example}, {"Caf\xE9", at36k}});
    const ExportResult out = writeMode2(lib.codes());
    EXPECT_TRUE(out.notes.empty());
    EXPECT_TRUE(looksLikeMode2(out.text));
    const ImportResult back = readMode2(out.text, "x");
    ASSERT_EQ(back.codes.size(), 3u);
    EXPECT_TRUE(back.notes.empty());
    EXPECT_EQ(back.codes[0].name, "POWER");
    EXPECT_EQ(back.codes[1].name, "IR_1");
    EXPECT_EQ(back.codes[2].name, "Caf\xE9");
    EXPECT_EQ(back.codes[0].recordBlock(), test::signalOf(nec));
    EXPECT_EQ(back.codes[1].recordBlock(), test::signalOf(example));
    EXPECT_EQ(back.codes[2].recordBlock(), at36k);
    // The text as mode2 prints it: a carrier line where the carrier changes, timeout lines.
    EXPECT_NE(out.text.find("carrier 36000\n# name: Caf\xC3\xA9\npulse 920\nspace 920\n"
                            "pulse 1800\nspace 920\npulse 920\ntimeout 90000\n"),
              std::string::npos)
        << out.text;
}

TEST(Mode2, exportNotesWhatReadsBackOtherwise)
{
    const SignalBlock longGap = recordBlock(38000, {500, 500, 500, 200000});
    const SignalBlock longInside = recordBlock(38000, {500, 130000, 500, 1000});
    const SignalBlock noPulse = test::blockOf({0x78, 0x05});
    const test::TestLibrary lib =
        test::libraryOf({{"A", longGap}, {"B", longInside}, {"C", noPulse}});
    const ExportResult out = writeMode2(lib.codes());
    const std::vector<std::string> notes = {
        "row 0: its gap of 200000 us reads back as 120000 us",
        "row 2: no pulse to send; left out",
    };
    EXPECT_EQ(out.notes, notes);
    const ImportResult back = readMode2(out.text, "x");
    ASSERT_EQ(back.codes.size(), 2u); // the timeout lines end the codes, not B's long space
    EXPECT_EQ(back.codes[1].name, "B");
    EXPECT_EQ(back.codes[1].recordBlock(), longInside);
}

// Real codes of many protocols, some with spaces of 120 ms and more inside them (air
// conditioners, codes sent twice): as many codes read back as were written, each the same
// block wherever the writer noted nothing about it and it begins with a pulse.
TEST(Mode2, theCorpusWrittenReadsBackAsTheSameCodes)
{
    std::vector<std::pair<std::string, SignalBlock>> blocks;
    for (const test::CorpusCode& code : test::readCorpus())
        if (const auto block = convertPronto(code.pronto))
            blocks.emplace_back("code " + std::to_string(blocks.size()), *block);
    const test::TestLibrary lib = test::libraryOf(blocks);
    const std::vector<ExportCode> codes = lib.codes();
    const ExportResult out = writeMode2(codes);
    ASSERT_NE(out.text.find("space 198640\n"), std::string::npos) << "a long space inside";
    auto notedOn = [&](const ExportCode& code) {
        return std::count_if(out.notes.begin(), out.notes.end(), [&](const std::string& note) {
            return note.starts_with(code.label + ":");
        });
    };
    std::vector<std::size_t> written; // the codes not left out
    for (std::size_t i = 0; i < codes.size(); ++i)
        if (!std::any_of(out.notes.begin(), out.notes.end(), [&](const std::string& note) {
                return note.starts_with(codes[i].label + ":") && note.ends_with("left out");
            }))
            written.push_back(i);
    EXPECT_EQ(written.size(), codes.size() - 1) << "one corpus code holds no pulse";
    const ImportResult back = readMode2(out.text, "x");
    ASSERT_EQ(back.codes.size(), written.size());
    for (std::size_t k = 0; k < written.size(); ++k) {
        const std::size_t i = written[k];
        EXPECT_EQ(back.codes[k].name, codes[i].name);
        // (a writer leaves out the silence before a code's first pulse)
        if (notedOn(codes[i]) == 0 && isMark(codes[i].record[1])) {
            SignalBlock sent{};
            std::copy(codes[i].record.begin(), codes[i].record.end(), sent.begin());
            EXPECT_EQ(back.codes[k].recordBlock(), sent) << codes[i].name;
        }
    }
}

} // namespace
} // namespace tavrel
