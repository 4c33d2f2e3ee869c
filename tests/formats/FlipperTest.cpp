// Flipper Zero IR files: real files of Flipper's IR database read as the protocols their
// entries name (each decodes back to the numbers the entry holds) and their raw data as
// written; each Flipper protocol maps to Tavrel's as Flipper's encoders send it; entries and
// files that are no codes are noted or refused; what the export writes reads back.
#include "formats/Flipper.h"

#include "FormatTesting.h"
#include "TestCodes.h"
#include "formats/FlipperProtocols.h"
#include "protocols/Decode.h"
#include "protocols/Render.h"
#include "signal/BlockMatchers.h"
#include "signal/ProntoConverter.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tavrel {
namespace {

// The raw entry's data line, read here word by word.
std::vector<std::uint32_t> dataOf(const std::string& text, const std::string& name)
{
    const std::size_t at = text.find("name: " + name + "\n");
    const std::size_t data = text.find("data: ", at);
    std::istringstream words(text.substr(data + 6, text.find('\n', data) - data - 6));
    std::vector<std::uint32_t> micros;
    std::uint32_t value = 0;
    while (words >> value)
        micros.push_back(value);
    return micros;
}

// The entries of a file, from their "name:" line to the next, each as lines.
std::vector<std::vector<std::string>> entriesOf(const std::string& text)
{
    std::vector<std::vector<std::string>> entries;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.starts_with("name: "))
            entries.emplace_back();
        if (!entries.empty() && !line.empty() && line.front() != '#')
            entries.back().push_back(line);
    }
    return entries;
}

SignalBlock rendered(const std::string& protocol, const std::vector<RenderParam>& params)
{
    const RenderResult result = renderCode(protocol, params);
    EXPECT_TRUE(result.code) << protocol << ": " << result.error;
    return encodeSignal(*result.code, Destination::Record).block;
}

// The renderer's note on a Panasonic code, whose frame and repeat need all of a record.
const std::string kPanasonicGap =
    "the gap after its last frame shortened from 74736 to 50480 us to fit a library record "
    "(223 bytes)";

struct Expected {
    std::string name;
    std::string decode; // of the block read; empty for a raw entry
};

void expectFile(const std::string& file, const std::vector<Expected>& expected,
                const std::vector<std::string>& notes = {})
{
    const std::string text = test::dataFile("flipper/" + file);
    EXPECT_TRUE(looksLikeFlipper(text)) << file;
    const ImportResult result = test::placedInLibrary(readFlipper(text, file));
    ASSERT_FALSE(result.fileError) << *result.fileError;
    EXPECT_EQ(test::notesOf(result), notes) << file;
    ASSERT_EQ(result.codes.size(), expected.size()) << file;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(result.codes[i].name, expected[i].name);
        if (expected[i].decode.empty())
            EXPECT_EQ(result.codes[i].recordBlock(),
                      test::recordBlock(38000, dataOf(text, expected[i].name)))
                << expected[i].name;
        else
            EXPECT_EQ(decodeText(result.codes[i].recordBlock()), expected[i].decode)
                << expected[i].name;
    }
}

// Each entry's numbers as the decoder reads them back from the durations Tavrel made: Flipper's
// address and command in Tavrel's parameters (SIRC15 A4 is Sony15 D=164; Kaseikyo 80 02 20 00
// D0 03 is Panasonic D=128 S=0 F=61, the TV's power key).
TEST(Flipper, realFilesReadAsTheirEntriesProtocolsAndRawData)
{
    expectFile("Universal_POWER_OFF.ir",
               {
                   {"SAMSUNG", "NECx2  D=7  S=7  F=2"},
                   {"GRUNDIG", "RC5  D=0  F=12  T=0"},
                   {"LG", "RC5  D=0  F=12  T=0"},
                   {"SONY", "Sony12  D=1  F=21"},
                   {"TELEFUNKEN", "RC5  D=1  F=12  T=0"},
                   {"VIZIO", "NEC1  D=4  F=8"},
                   {"PHILIPS", "RC6  D=0  F=12  T=0"},
                   {"MEDION", "NEC1  D=25  F=24"},
                   {"PANASONIC", ""},
               },
               {"line 54: PANASONIC: too long for a library record (223 bytes), 99 of its 150 "
                "pairs kept"});
    expectFile("Universal_POWER_OFF_2.ir", {
                                               {"POWER Samsung", "NECx2  D=7  S=7  F=2"},
                                               {"POWER Sony", "Sony12  D=1  F=21"},
                                               {"POWER Phillips", "RC6  D=0  F=12  T=0"},
                                               {"POWER Denver", "NEC1  D=0  S=127  F=10"},
                                               {"POWER Lg", "NEC1  D=4  F=8"},
                                           });
    expectFile("Sony_RM-YD028-excerpt.ir", {
                                               {"Power", "Sony12  D=1  F=21"},
                                               {"CC", "Sony15  D=164  F=16"},
                                               {"Play", "Sony15  D=151  F=26"},
                                               {"Sync_menu", "Sony15  D=26  F=88"},
                                           });
    expectFile("Panasonic_TX_42AS650E-excerpt.ir",
               {
                   {"Power", "Panasonic  D=128  S=0  F=61"},
                   {"Help", "Panasonic  D=128  S=0  F=172"},
                   {"3D", "Panasonic  D=128  S=9  F=183"},
                   {"Aspect", "Panasonic  D=128  S=4  F=222"},
               },
               {
                   "line 6: Power: " + kPanasonicGap,
                   "line 12: Help: " + kPanasonicGap,
                   "line 18: 3D: " + kPanasonicGap,
                   "line 24: Aspect: " + kPanasonicGap,
               });
    expectFile("Philips_TV_Universal-excerpt.ir", {
                                                      {"Power", "RC6  D=0  F=12  T=0"},
                                                      {"Stop", ""},
                                                      {"Info", ""},
                                                      {"Mute", "RC6  D=0  F=13  T=0"},
                                                      {"Text", "RC6  D=0  F=60  T=0"},
                                                  });
}

// Real files with '#' comments before the file type and between the header's lines: Flipper
// reads them, so Tavrel reads them, their entries as any other file's.
TEST(Flipper, commentsBeforeAndWithinTheHeaderAreComments)
{
    expectFile("Edifier_Speakers_RC31A.ir", {
                                                {"Vol_up", "NEC1  D=120  S=14  F=1"},
                                                {"Vol_dn", "NEC1  D=120  S=14  F=2"},
                                                {"PC", "NEC1  D=120  S=14  F=0"},
                                                {"Mute", "NEC1  D=120  S=14  F=9"},
                                                {"AUX", "NEC1  D=120  S=14  F=3"},
                                            });
    const std::string daikin = test::dataFile("flipper/Daikin_ARC480A41-excerpt.ir");
    EXPECT_TRUE(looksLikeFlipper(daikin));
    const ImportResult result = readFlipper(daikin, "x");
    ASSERT_FALSE(result.fileError) << *result.fileError;
    ASSERT_EQ(result.codes.size(), 2u);
    EXPECT_EQ(result.codes[0].name, "OFF");
    EXPECT_EQ(result.codes[1].name, "COOL");
    // Comments anywhere before the version; what follows "Version: 1" is read as ever.
    const std::string entry =
        "name: P\ntype: parsed\nprotocol: NEC\naddress: 04 00 00 00\ncommand: 08 00 00 00\n";
    for (const std::string head : {"#\n# a remote\n \nFiletype: IR signals file\nVersion: 1\n",
                                   "Filetype: IR signals file\r\n#\r\n# \r\nVersion: 1\r\n",
                                   "\xEF\xBB\xBF# x\rFiletype: IR library file\r#\rVersion: 1\r"}) {
        EXPECT_TRUE(looksLikeFlipper(head)) << head;
        const ImportResult read = readFlipper(head + entry, "x");
        ASSERT_EQ(read.codes.size(), 1u) << head;
        EXPECT_EQ(decodeText(read.codes[0].recordBlock()), "NEC1  D=4  F=8") << head;
        EXPECT_TRUE(read.notes.empty()) << head;
    }
}

// An entry holds the protocol's durations exactly as its definition gives them.
TEST(Flipper, aParsedEntryIsItsProtocolsRendering)
{
    const ImportResult result = readFlipper(test::dataFile("flipper/Universal_POWER_OFF.ir"), "x");
    ASSERT_EQ(result.codes.size(), 9u);
    EXPECT_EQ(result.codes[0].recordBlock(), rendered("NECx2", {{"D", 7}, {"S", 7}, {"F", 2}}));
    EXPECT_EQ(result.codes[5].recordBlock(), rendered("NEC1", {{"D", 4}, {"F", 8}}));
    EXPECT_EQ(result.codes[3].recordBlock(), rendered("Sony12", {{"D", 1}, {"F", 21}}));
}

// Real raw captures of an Escient remote (Sejin-1-56): each names its protocol and the numbers
// IRDB's rows for the same keys give (codes/Escient/CD Jukebox/0,0.csv: RIGHT 0,0,4 and ENTER
// 0,0,11), though the second of their three frames ends in a 4 ms gap, not 77 ms.
TEST(Flipper, realSejinCapturesDecodeToIrdbsNumbers)
{
    const ImportResult result =
        readFlipper(test::dataFile("flipper/Escient_TUNEBASE_2000-excerpt.ir"), "x");
    ASSERT_EQ(result.codes.size(), 2u);
    EXPECT_EQ(decodesText(decodeSignal(result.codes[0].signal)), "Sejin-1-56  D=0  S=0  F=4");
    EXPECT_EQ(decodesText(decodeSignal(result.codes[1].signal)), "Sejin-1-56  D=0  S=0  F=11");
}

TEST(Flipper, eachProtocolMapsAsFlippersEncoderSendsIt)
{
    struct Case {
        FlipperMessage message;
        std::string protocol; // empty: not rendered
        std::vector<RenderParam> params;
        std::string why = {};
        std::optional<FlipperMessage> written = {}; // where the way back writes another entry
    };
    const std::vector<Case> cases = {
        {{"NEC", 0x04, 0x08}, "NEC1", {{"D", 4}, {"F", 8}}},
        {{"NECext", 0x7F00, 0xF50A}, "NEC1", {{"D", 0}, {"S", 127}, {"F", 10}}},
        // A 16-bit command sent as it is: NEC1-f16.
        {{"NECext", 0x87EE, 0xA05D}, "NEC1-f16", {{"D", 0xEE}, {"S", 0x87}, {"F", 0xA05D}}},
        {{"NECext", 0x00, 0x15}, "NEC1-f16", {{"D", 0}, {"S", 0}, {"F", 0x15}}},
        {{"Samsung32", 0x07, 0x02}, "NECx2", {{"D", 7}, {"S", 7}, {"F", 2}}},
        {{"RC6", 0x00, 0x0C}, "RC6", {{"D", 0}, {"F", 12}}},
        {{"RC5", 0x01, 0x0C}, "RC5", {{"D", 1}, {"F", 12}}},
        // A 7-bit command, its seventh bit in the second start bit (written back as RC5X).
        {{"RC5", 0x01, 0x4C}, "RC5", {{"D", 1}, {"F", 76}}, {}, {{"RC5X", 0x01, 0x0C}}},
        {{"RC5", 0x1F, 0x7F}, "RC5", {{"D", 31}, {"F", 127}}, {}, {{"RC5X", 0x1F, 0x3F}}},
        // A command byte over 127: the address and command hold the 13 bits after the first
        // start bit, as the entries of Flipper-IRDB's _Converted_/IR_Plus/E/EXAMPLE/RC5.ir,
        // named by system and command, show: S03C01 is 10 C1 (the second start bit set, so
        // F < 64), S03C65 is 00 E5 (clear: F = 64 + 0x25).
        {{"RC5", 0x10, 0xC1}, "RC5", {{"D", 3}, {"F", 1}, {"T", 0}}, {}, {{"RC5", 3, 1}}},
        {{"RC5", 0x00, 0xE5}, "RC5", {{"D", 3}, {"F", 0x65}, {"T", 0}}, {}, {{"RC5X", 3, 0x25}}},
        {{"RC5", 0x20, 0xC1}, "", {}, "address 0x20 is wider than RC5's 5 bits"},
        // RC5X sends its command's low six bits with the second start bit clear: F + 64.
        {{"RC5X", 0x05, 0x0D}, "RC5", {{"D", 5}, {"F", 77}}},
        {{"RC5X", 0x05, 0x4D}, "RC5", {{"D", 5}, {"F", 77}}},
        {{"SIRC", 0x01, 0x15}, "Sony12", {{"D", 1}, {"F", 21}}},
        {{"SIRC", 0x20, 0x15}, "", {}, "address 0x20 is wider than SIRC's 5 bits"},
        {{"SIRC15", 0xA4, 0x10}, "Sony15", {{"D", 164}, {"F", 16}}},
        {{"SIRC20", 0x1C5A, 0x4B}, "Sony20", {{"D", 26}, {"S", 226}, {"F", 75}}},
        {{"Kaseikyo", 0x00200280, 0x3D0}, "Panasonic", {{"D", 128}, {"S", 0}, {"F", 61}}},
        {{"Kaseikyo", 0x02200289, 0x370}, "Panasonic", {{"D", 128}, {"S", 9}, {"F", 183}}},
        {{"Kaseikyo", 0x01325431, 0x1B},
         "Kaseikyo",
         {{"M", 0x54}, {"N", 0x32}, {"D", 3}, {"S", 0xB1}, {"F", 0x41}}},
        {{"RCA", 0x0F, 0x54}, "RCA-38", {{"D", 15}, {"F", 84}}},
        {{"NEC42", 0x01, 0x02}, "NEC42", {{"D", 1}, {"F", 2}}},
        {{"NEC42", 0x1ABC, 0xF2}, "NEC42", {{"D", 0x1ABC}, {"F", 0xF2}}},
        {{"NEC42ext", 0x2001, 0xFD02}, "NEC42", {{"D", 1}, {"S", 1}, {"F", 2}}},
        {{"NEC42ext", 0x2001, 0x0102},
         "",
         {},
         "NEC42ext with a command of two bytes that are no complements has no protocol Tavrel "
         "renders"},
        {{"Pioneer", 0x01, 0x02}, "Pioneer", {{"D", 1}, {"F", 2}}},
        {{"Pioneer", 0xA5, 0x1C}, "Pioneer", {{"D", 0xA5}, {"F", 0x1C}}},
        {{"nec", 0x01, 0x02}, "", {}, "protocol \"nec\" is not one Flipper files use"},
    };
    for (const Case& c : cases) {
        const FlipperCode code = tavrelCodeOf(c.message);
        EXPECT_EQ(code.protocol, c.protocol) << c.message.protocol;
        EXPECT_EQ(code.params, c.params) << c.message.protocol;
        EXPECT_EQ(code.why, c.why) << c.message.protocol;
        if (code.protocol.empty())
            continue;
        // The way back: what the signal is written as is the same message.
        std::string why;
        const std::optional<IrSignal> signal = flipperSignalOf(code, why);
        ASSERT_TRUE(signal) << c.message.protocol << ": " << why;
        std::string note;
        const auto back = flipperEntryOf(*signal, note);
        ASSERT_TRUE(back) << c.message.protocol;
        if (c.written) {
            EXPECT_EQ(back->protocol, c.written->protocol) << c.message.command;
            EXPECT_EQ(back->address, c.written->address) << c.message.command;
            EXPECT_EQ(back->command, c.written->command) << c.message.command;
            continue;
        }
        EXPECT_EQ(tavrelCodeOf(*back).params, code.params) << c.message.protocol;
        if (c.message.protocol != "RCA") { // RCA-38 and RCA are both Flipper's RCA
            EXPECT_EQ(back->protocol, c.message.protocol);
        }
        // And the same numbers, but for the RC5X command whose seventh bit, implied, is given.
        if (c.message.protocol != "RC5X" || c.message.command < 64) {
            EXPECT_EQ(back->address, c.message.address) << c.message.protocol;
            EXPECT_EQ(back->command, c.message.command) << c.message.protocol;
        } else {
            EXPECT_EQ(back->command, c.message.command & 63);
        }
        // The carrier Tavrel renders the protocol at is near enough the one Flipper sends it
        // at that a code read from a parsed entry is written parsed again.
        const std::uint32_t flipperHz = flipperCarrierHz(c.message.protocol);
        const std::uint32_t renderedHz = signal->carrierOr(0);
        EXPECT_NEAR(renderedHz, flipperHz, flipperHz / 10) << c.message.protocol;
    }
}

// A real air conditioner's NECext entries whose commands are 16 bits of their own (88 08):
// NEC's frame and ditto, each byte least significant bit first, as NEC's definition gives
// them (9 ms and 4.5 ms of 564 us units, bits 1 and 3 units apart, a frame 108 ms long); and
// written back as the entries they were.
TEST(Flipper, anNecextCommandOfSixteenBitsIsSentAsItIs)
{
    const std::string text = test::dataFile("flipper/DeLonghi_PAC-N81.ir");
    const ImportResult read = readFlipper(text, "x");
    EXPECT_TRUE(read.notes.empty()) << read.notes.front().reason;
    ASSERT_EQ(read.codes.size(), 7u);
    constexpr std::uint32_t unit = 564;
    Durations frame = {16 * unit, 8 * unit};
    for (const std::uint32_t byte : {0x48u, 0x12u, 0x88u, 0x08u})
        for (unsigned bit = 0; bit < 8; ++bit)
            frame.insert(frame.end(), {unit, (byte >> bit & 1) != 0 ? 3 * unit : unit});
    frame.push_back(unit);
    std::uint32_t sum = 0;
    for (const std::uint32_t micros : frame)
        sum += micros;
    frame.push_back(108000 - sum);
    const IrSignal& power = read.codes[0].signal;
    EXPECT_EQ(power.intro, frame);
    EXPECT_EQ(power.repeat, (Durations{16 * unit, 4 * unit, unit, 108000 - 21 * unit}));
    EXPECT_EQ(power.carrierHz, 38400u);

    std::vector<ExportCode> codes;
    for (std::size_t i = 0; i < read.codes.size(); ++i)
        codes.push_back({read.codes[i].signal, read.codes[i].name, i + 1, "x"});
    const ExportResult out = writeFlipper(codes);
    EXPECT_EQ(entriesOf(out.text), entriesOf(text));
}

TEST(Flipper, entriesThatAreNoCodesAreNotedAtTheirNameLine)
{
    const std::string head = "Filetype: IR library file\r\nVersion: 1\r\n";
    const std::string good = "name: Good\ntype: raw\nfrequency: 38000\nduty_cycle: 0.33\ndata: "
                             "900 450 560\n";
    struct Case {
        std::string entry;
        std::string note; // at the entry's line 3
    };
    const std::vector<Case> cases = {
        {"name: X\ntype: parsed\nprotocol: NEC\naddress: 04 00 00 00\n", "X: no command; left out"},
        {"name: X\nprotocol: NEC\naddress: 04 00 00 00\ncommand: 08 00 00 00\n",
         "X: no type; left out"},
        {"name: X\ntype: learned\n", "X: type \"learned\" is neither parsed nor raw; left out"},
        {"name: X\ntype: parsed\nprotocol: NEC\naddress: 04 00 00\ncommand: 08 00 00 00\n",
         "X: address \"04 00 00\" is not four hex bytes (\"04 00 00 00\"); left out"},
        {"name: X\ntype: parsed\nprotocol: NEC\naddress: 04 00 00 00\ncommand: 0x8 0 0 0\n",
         "X: command \"0x8 0 0 0\" is not four hex bytes (\"04 00 00 00\"); left out"},
        {"name: X\ntype: parsed\nprotocol: NEC\naddress: 04 01 00 00\ncommand: 08 00 00 00\n",
         "X: address 0x104 is wider than NEC's 8 bits; left out"},
        {"name: X\ntype: parsed\nprotocol: NEC42ext\naddress: 04 00 00 00\ncommand: 08 01 00 "
         "00\n",
         "X: NEC42ext with a command of two bytes that are no complements has no protocol Tavrel "
         "renders; left out"},
        {"name: X\ntype: raw\nfrequency: 9999\nduty_cycle: 0.33\ndata: 1 2\n",
         "X: frequency \"9999\" is not 10000 to 56000 Hz; left out"},
        {"name: X\ntype: raw\nfrequency: 38000\nduty_cycle: 1.5\ndata: 1 2\n",
         "X: duty_cycle \"1.5\" is not above 0 and at most 1; left out"},
        {"name: X\ntype: raw\nfrequency: 38000\nduty_cycle: 0.33\ndata: 1 -2\n",
         "X: data word 2 \"-2\" is not a duration in us; left out"},
        {"name: X\ntype: raw\nfrequency: 38000\nduty_cycle: 0.33\ndata: 4294967296 1\n",
         "X: data word 1 \"4294967296\" is more than 4294967295 us; left out"},
        {"name: X\ntype: raw\nfrequency: 38000\nduty_cycle: 0.33\ndata: 0 4470 0 552\n",
         "X: no pulse: every mark of its data is 0 us; left out"},
        {"name: X\ntype: \x1B[2J\n", "X: type \"\\x1B[2J\" is neither parsed nor raw; left out"},
        {"name: X\ntype: raw\nfrequency: " + std::string(60, '9') + "\nduty_cycle: 0.33\ndata: 1\n",
         "X: frequency \"" + std::string(40, '9') + "\"... is not 10000 to 56000 Hz; left out"},
        {"name: X\ntype: raw\nfrequency: 38000\nduty_cycle: 0.33\ndata:\n", "X: no data; left out"},
        {"name: X\ntype: raw\ntype: raw\nfrequency: 38000\nduty_cycle: 0.33\ndata: 1\n",
         "X: type given twice; left out"},
        {"name: X\ntype: raw\nlabel: y\nfrequency: 38000\nduty_cycle: 0.33\ndata: 1\n",
         "X: line 6: \"label\" is not a key Flipper entries hold; left out"},
        {"name: X\ntype: raw\nnothing\nfrequency: 38000\nduty_cycle: 0.33\ndata: 1\n",
         "X: line 6: \"nothing\" is not a key Flipper entries hold; left out"},
        {"name: " + std::string(38, 'n') + "\xC3\xA9\xC3\xA9\ntype: learned\n",
         std::string(38, 'n') + "\xC3\xA9...: type \"learned\" is neither parsed nor raw; "
                                "left out"},
    };
    for (const Case& c : cases) {
        const ImportResult result = readFlipper(head + "#\n" + c.entry + "#\n" + good, "x");
        ASSERT_FALSE(result.fileError) << c.entry;
        ASSERT_EQ(result.codes.size(), 1u) << c.entry << test::notesOf(result).size();
        EXPECT_EQ(result.codes[0].name, "Good");
        EXPECT_EQ(result.codes[0].recordBlock(), test::recordBlock(38000, {900, 450, 560}));
        const std::vector<std::string> notes = {"line 4: " + c.note};
        EXPECT_EQ(test::notesOf(result), notes) << c.entry;
    }
    const ImportResult stray = readFlipper(head + "type: raw\n" + good, "x");
    EXPECT_EQ(test::notesOf(stray),
              (std::vector<std::string>{"line 3: not part of an entry (no \"name:\" before it)"}));
}

TEST(Flipper, otherFilesReadAsNothing_andTheSniffKnowsFlipperOnly)
{
    struct Case {
        std::string text;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"", "not a Flipper IR file: it does not begin with \"Filetype: IR signals file\""},
        {std::string("POWER: ") + test::kExampleCode,
         "not a Flipper IR file: it does not begin with \"Filetype: IR signals file\""},
        {"begin remote\nend remote\n",
         "not a Flipper IR file: it does not begin with \"Filetype: IR signals file\""},
        {"Filetype: Flipper SubGhz RAW File\nVersion: 1\n",
         "not a Flipper IR file: it does not begin with \"Filetype: IR signals file\""},
        {"Filetype: IR signals file\nVersion: 2\n",
         "a Flipper IR file of another version (\"Version: 2\"); Tavrel reads version 1"},
        {"Filetype: IR signals file\nVersion: 1\n", "no Flipper IR entries that Tavrel reads"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(looksLikeFlipper(c.text), c.text.starts_with("Filetype: IR")) << c.text;
        const ImportResult result = readFlipper(c.text, "x");
        ASSERT_TRUE(result.fileError) << c.text;
        EXPECT_EQ(*result.fileError, c.error);
    }
    EXPECT_TRUE(looksLikeFlipper("\xEF\xBB\xBF\r\n  Filetype: IR library file\r\n"));
}

// Where no entry is a code, there is no file error: the notes say why each entry is none,
// as the command line shows them before it says nothing was read. The notes stop at a
// thousand, the rest counted, whatever the file's size.
TEST(Flipper, whereNoEntryIsACodeEachOnesReasonIsNoted)
{
    const std::string eiki = test::dataFile("flipper/EIKI_LC-360.ir");
    const ImportResult read = readFlipper(eiki, "x");
    EXPECT_FALSE(read.fileError);
    EXPECT_EQ(read.codeCount, 0u);
    EXPECT_EQ(test::notesOf(read),
              (std::vector<std::string>{
                  "line 7: Unknown: no pulse: every mark of its data is 0 us; left out"}));

    const std::string head = "Filetype: IR signals file\nVersion: 1\n";
    const ImportResult two = readFlipper(
        head + "name: X\ntype: parsed\nname: Y\ntype: raw\nfrequency: 1\nduty_cycle: 1\ndata: 1\n",
        "x");
    EXPECT_FALSE(two.fileError);
    EXPECT_EQ(test::notesOf(two),
              (std::vector<std::string>{
                  "line 3: X: no protocol; left out",
                  "line 5: Y: frequency \"1\" is not 10000 to 56000 Hz; left out"}));

    std::string many = head;
    for (std::size_t i = 0; i < 1500; ++i)
        many += "name: " + std::string(1000, 'n') + "\ntype: parsed\n";
    const ImportResult capped = readFlipper(many, "x");
    ASSERT_EQ(capped.notes.size(), 1001u);
    EXPECT_EQ(capped.notes[0].reason, std::string(40, 'n') + "...: no protocol; left out");
    EXPECT_EQ(capped.notes.back().line, 3u + 2 * 1499);
    EXPECT_EQ(capped.notes.back().reason,
              "and 500 more lines left out or changed, not noted one by one");
}

// A pulse of a thousand seconds is a duration Flipper's format holds: read and written again
// whole, not cut to what a library record holds.
TEST(Flipper, aLongDurationIsReadAndWrittenWhole)
{
    const ImportResult read = readFlipper("Filetype: IR signals file\nVersion: 1\nname: X\n"
                                          "type: raw\nfrequency: 38000\nduty_cycle: 0.33\n"
                                          "data: 999999999 500 4294967295\n",
                                          "x");
    ASSERT_EQ(read.codes.size(), 1u);
    EXPECT_EQ(read.codes[0].signal.intro, (Durations{999999999, 500, 4294967295u, 0}));
    const ExportCode code{read.codes[0].signal, "X", 1, "x: code 1"};
    const ExportResult out = writeFlipper(std::span(&code, 1));
    EXPECT_NE(out.text.find("\ndata: 999999999 500 4294967295\n"), std::string::npos) << out.text;
}

// Real entries without a pulse ("0 3943 0 990 ..."): left out with their reason, so what is
// written of the file reads back whole, as many codes as were read.
TEST(Flipper, anEntryWithoutAPulseIsLeftOut_soWhatIsWrittenReadsBack)
{
    const std::string text = test::dataFile("flipper/HarmanKardon_AVR-excerpt.ir");
    const ImportResult read = readFlipper(text, "x");
    ASSERT_EQ(read.codes.size(), 1u);
    EXPECT_EQ(read.codes[0].name, "INPUT NETWORK");
    EXPECT_EQ(test::notesOf(read),
              (std::vector<std::string>{
                  "line 13: INPUT SAT: no pulse: every mark of its data is 0 us; left out",
                  "line 19: INPUT 6 CHANNEL: no pulse: every mark of its data is 0 us; left out"}));
    const ExportCode code{read.codes[0].signal, read.codes[0].name, 1, "x: code 1"};
    const ExportResult out = writeFlipper(std::span(&code, 1));
    EXPECT_TRUE(out.notes.empty());
    const ImportResult back = readFlipper(out.text, "x");
    ASSERT_EQ(back.codes.size(), 1u);
    EXPECT_EQ(decodeSignal(back.codes[0].signal), decodeSignal(read.codes[0].signal)); // NEC1
}

// A real raw entry with marks of 0 us inside its data ("2362 74 0 566 1181 ..."): the spaces
// on either side of such a mark are one space, as a transmitter sends them, so the code is
// the same when it is written and read again.
TEST(Flipper, zeroLengthDurationsJoinTheirNeighbours)
{
    const std::string text = test::dataFile("flipper/Sony_RDR-VX530-excerpt.ir");
    // Its zeros are marks between two spaces: the space after one adds to the space before.
    const std::vector<std::uint32_t> words = dataOf(text, "marker");
    std::vector<std::uint32_t> joined;
    for (std::size_t k = 0; k < words.size(); ++k) {
        if (words[k] != 0) {
            joined.push_back(words[k]);
            continue;
        }
        ASSERT_EQ(k % 2, 0u) << k;
        ASSERT_LT(k + 1, words.size());
        joined.back() += words[++k];
    }
    ASSERT_EQ(std::count(joined.begin(), joined.end(), 0u), 0);
    ASSERT_EQ(words.size() % 2, 0u); // it ends with a space
    const ImportResult read = readFlipper(text, "x");
    ASSERT_EQ(read.codes.size(), 1u);
    EXPECT_EQ(read.codes[0].signal.intro, joined);
    EXPECT_EQ(read.codes[0].signal.carrierHz, 40639u);
    EXPECT_EQ(read.codes[0].recordBlock(), test::recordBlock(40639, joined));
    const ExportCode code{read.codes[0].signal, "marker", 1, "x: code 1"};
    const ImportResult back = readFlipper(writeFlipper(std::span(&code, 1)).text, "x");
    ASSERT_EQ(back.codes.size(), 1u);
    EXPECT_EQ(back.codes[0].signal.intro, joined);
    EXPECT_EQ(back.codes[0].recordBlock(), read.codes[0].recordBlock());
}

// Converted to Flipper as a conversion writes it, with no library between, a real file gives
// each entry back as its text has it: an air conditioner's raw entries (319 durations, frames
// parted by 25 ms) with the very numbers, frequency and duty cycle of the file; parsed entries
// with their protocol, address and command (RC5X's command in the six bits Flipper's files
// give it); a raw code Flipper has a protocol for parsed.
TEST(Flipper, aConversionToFlipperGivesEachEntryBackAsTheFileHasIt)
{
    struct Case {
        std::string file;
        std::vector<std::string> parsedNow; // raw entries written parsed, by name
        std::vector<std::string> notes = {};
    };
    const std::vector<Case> cases = {
        {"Daikin_ARC480A41-excerpt.ir", {}},
        {"Edifier_Speakers_RC31A.ir", {}},
        {"Universal_POWER_OFF_2.ir", {}},
        {"Sony_RM-YD028-excerpt.ir", {}},
        {"Panasonic_TX_42AS650E-excerpt.ir", {}},
        // RC6 learned at 38 kHz, within a tenth of Flipper's 36.
        {"Philips_TV_Universal-excerpt.ir",
         {"name: Stop", "name: Info"},
         {"Philips_TV_Universal-excerpt.ir: code 2: toggle bit T=1 is not written; Flipper sets "
          "it itself"}},
        {"GE_DISCREET_CODES.ir", {}},
        {"Lutron_Maestro_Fan.ir", {}}, // at 40 kHz, a duty cycle of 0.4
        {"Q_Acoustics_M40.ir", {}},    // RC5 and RC5X
    };
    for (const Case& c : cases) {
        const std::string text = test::dataFile("flipper/" + c.file);
        const ImportResult read = readFlipper(text, c.file);
        std::vector<ExportCode> codes;
        for (std::size_t i = 0; i < read.codes.size(); ++i)
            codes.push_back({read.codes[i].signal, read.codes[i].name, i + 1,
                             c.file + ": code " + std::to_string(i + 1)});
        const ExportResult out = writeFlipper(codes);
        EXPECT_EQ(out.notes, c.notes) << c.file;
        const auto written = entriesOf(out.text);
        const auto given = entriesOf(text);
        ASSERT_EQ(written.size(), given.size()) << c.file;
        for (std::size_t i = 0; i < given.size(); ++i) {
            std::vector<std::string> expected = given[i];
            // Flipper's own files write a duty cycle of a third as 0.330000.
            for (std::string& line : expected)
                if (line == "duty_cycle: 0.33")
                    line = "duty_cycle: 0.330000";
            if (std::find(c.parsedNow.begin(), c.parsedNow.end(), given[i].front()) !=
                c.parsedNow.end())
                EXPECT_EQ(written[i].at(1), "type: parsed") << c.file << ": " << given[i].front();
            else
                EXPECT_EQ(written[i], expected) << c.file << ": " << given[i].front();
        }
    }
    // Worked out from the file: its first entry's data line, word for word.
    const std::string daikin = test::dataFile("flipper/Daikin_ARC480A41-excerpt.ir");
    const ImportResult read = readFlipper(daikin, "x");
    ASSERT_EQ(read.codes.size(), 2u);
    std::vector<std::uint32_t> micros = dataOf(daikin, "OFF");
    ASSERT_EQ(micros.size(), 319u);
    EXPECT_EQ(micros[11], 24982u);
    micros.push_back(0); // it ends with a pulse: no gap after it
    EXPECT_EQ(read.codes[0].signal.intro, micros);
}

TEST(Flipper, exportWritesDecodableCodesParsedAndTheRestRaw_andReadsBack)
{
    const SignalBlock nec = *convertPronto(test::kNecCode);
    const SignalBlock sony = rendered("Sony20", {{"D", 26}, {"S", 226}, {"F", 75}});
    const SignalBlock panasonic = rendered("Panasonic", {{"D", 128}, {"S", 9}, {"F", 183}});
    const SignalBlock raw = test::recordBlock(38000, {2720, 840, 440, 880, 440, 84000});
    const SignalBlock low = test::recordBlock(18000, {500, 500});
    const test::TestLibrary lib = test::libraryOf(
        {{"POWER", nec}, {"Netflix", sony}, {"3D", panasonic}, {"Stop", raw}, {"", low}});
    const ExportResult out = writeFlipper(lib.codes());
    EXPECT_TRUE(out.notes.empty()) << out.notes.front();
    EXPECT_TRUE(looksLikeFlipper(out.text));
    EXPECT_NE(out.text.find("name: Netflix\ntype: parsed\nprotocol: SIRC20\naddress: 5A 1C 00 "
                            "00\ncommand: 4B 00 00 00\n"),
              std::string::npos)
        << out.text;
    EXPECT_NE(out.text.find("name: 3D\ntype: parsed\nprotocol: Kaseikyo\naddress: 89 02 20 02\n"
                            "command: 70 03 00 00\n"),
              std::string::npos)
        << out.text;
    EXPECT_NE(out.text.find("name: Stop\ntype: raw\nfrequency: 38082\nduty_cycle: 0.330000\n"
                            "data: 2720 840 440 880 440 84000\n"),
              std::string::npos)
        << out.text;
    const ImportResult back = test::placedInLibrary(readFlipper(out.text, "x"));
    ASSERT_EQ(back.codes.size(), 5u);
    EXPECT_EQ(test::notesOf(back), (std::vector<std::string>{"line 17: 3D: " + kPanasonicGap}));
    EXPECT_EQ(back.codes[0].name, "POWER");
    EXPECT_EQ(decodeBlock(back.codes[0].recordBlock()), decodeBlock(nec)); // rendered anew
    EXPECT_EQ(back.codes[1].recordBlock(), sony);
    EXPECT_EQ(back.codes[2].recordBlock(), panasonic);
    EXPECT_EQ(back.codes[3].recordBlock(), raw);
    EXPECT_EQ(back.codes[4].name, "IR_4");
    EXPECT_EQ(back.codes[4].recordBlock(), low);
}

TEST(Flipper, exportHoldsCarriersFlipperCannotSend_andNotesWhatItCannotSay)
{
    const SignalBlock fast = test::recordBlock(455000, {200, 200});
    const SignalBlock rc5Toggled = rendered("RC5", {{"D", 1}, {"F", 12}, {"T", 1}});
    const test::TestLibrary lib = test::libraryOf({{"B&O", fast}, {"RC5", rc5Toggled}});
    const ExportResult out = writeFlipper(lib.codes());
    const std::vector<std::string> notes = {
        "row 0: its carrier of 460800 Hz is written as 56000 Hz, within what Flipper sends",
        "row 1: toggle bit T=1 is not written; Flipper sets it itself",
    };
    EXPECT_EQ(out.notes, notes);
    EXPECT_NE(out.text.find("frequency: 56000\n"), std::string::npos);
}

// A real file of RCA codes at 56 kHz: Flipper sends a parsed RCA entry at 38 kHz, so they are
// written raw at their own carrier, and a code more than 10 % from the carrier Flipper sends
// its protocol at is raw too; within 10 %, parsed.
TEST(Flipper, aCodeFarFromItsProtocolsFlipperCarrierIsWrittenRaw)
{
    const std::string text = test::dataFile("flipper/GE_DISCREET_CODES.ir");
    const ImportResult read = readFlipper(text, "x");
    ASSERT_EQ(read.codes.size(), 2u);
    EXPECT_EQ(decodeText(read.codes[0].recordBlock()), "RCA  D=15  F=58");
    EXPECT_EQ(decodeText(read.codes[1].recordBlock()), "RCA  D=15  F=59");
    test::TestLibrary lib = test::libraryOf(
        {{"POWER-ON", read.codes[0].recordBlock()}, {"POWER-OFF", read.codes[1].recordBlock()}});
    const ExportResult out = writeFlipper(lib.codes());
    EXPECT_EQ(out.text.find("type: parsed"), std::string::npos) << out.text;
    const ImportResult back = readFlipper(out.text, "x");
    ASSERT_EQ(back.codes.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const std::uint32_t hz = carrierHzOfByte(back.codes[i].recordBlock()[0]);
        EXPECT_NEAR(hz, 56000, 560) << i;
        EXPECT_EQ(decodeText(back.codes[i].recordBlock()), decodeText(read.codes[i].recordBlock()))
            << i;
    }

    struct Case {
        std::string protocol;
        std::vector<RenderParam> params;
        std::uint32_t hz;
        std::string entry; // "raw", or the parsed entry's protocol
    };
    const std::vector<Case> cases = {
        {"RCA-38", {{"D", 15}, {"F", 84}}, 38000, "RCA"},
        {"RCA", {{"D", 15}, {"F", 84}}, 58000, "raw"},
        {"RC5", {{"D", 1}, {"F", 12}}, 36000, "RC5"},
        {"RC5", {{"D", 1}, {"F", 12}}, 39000, "RC5"}, // 8.3 % above 36 kHz
        {"RC5", {{"D", 1}, {"F", 12}}, 40639, "raw"}, // 12.9 %
        {"RC5", {{"D", 1}, {"F", 12}}, 32000, "raw"},
        {"NEC1", {{"D", 4}, {"F", 8}}, 42297, "raw"},
        {"NEC1", {{"D", 4}, {"F", 8}}, 35000, "NEC"},
        {"Sony12", {{"D", 1}, {"F", 21}}, 56000, "raw"},
    };
    for (const Case& c : cases) {
        const RenderResult rendered = renderCode(c.protocol, c.params);
        ASSERT_TRUE(rendered.code) << c.protocol;
        const SignalBlock block = test::recordBlock(c.hz, rendered.code->press(1));
        const ExportResult written = writeFlipper(test::libraryOf({{"K", block}}).codes());
        const bool raw = written.text.find("type: raw\n") != std::string::npos;
        EXPECT_EQ(raw ? "raw"
                      : written.text.substr(written.text.find("protocol: ") + 10, c.entry.size()),
                  c.entry)
            << c.protocol << " at " << c.hz << "\n"
            << written.text;
    }
}

} // namespace
} // namespace tavrel
