#include "formats/ProntoList.h"

#include "Corpus.h"
#include "FormatTesting.h"
#include "TestCodes.h"
#include "formats/Import.h"
#include "signal/Durations.h"
#include "signal/ProntoConverter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <regex>
#include <sstream>

namespace tavrel {
namespace {

using test::kExampleCode;

// Whether every word of a code is one to four hex digits, read plainly from the text.
bool allProntoWords(const std::string& code)
{
    static const std::regex word("[0-9A-Fa-f]{1,4}");
    std::istringstream in(code);
    std::string token;
    while (in >> token)
        if (!std::regex_match(token, word))
            return false;
    return true;
}

// The note a corpus code's source gives for a header that does not match its words:
// "MISMATCH header says 34+2 pairs -> 76 words, found 80" says "declares 34 + 2 pairs, holds 38".
std::string mismatchOf(const std::string& description)
{
    static const std::regex mismatch("MISMATCH header says (\\d+)\\+(\\d+) pairs -> \\d+ words, "
                                     "found (\\d+)");
    std::smatch m;
    if (!std::regex_search(description, m, mismatch))
        return {};
    const int found = std::stoi(m[3]);
    return "declares " + m[1].str() + " + " + m[2].str() + " pairs, holds " +
           std::to_string((found - 4) / 2) + ((found - 4) % 2 != 0 ? " and a word" : "");
}

// The corpus as a named list: a code whose words are all Pronto words imports as Convert's
// block cut at the record's 223 element bytes; the others are skipped with their line. Each
// header that does not match its words is noted as the code's source says it does not.
TEST(ProntoList, corpusAsANamedList_importsConvertsBlocksCutForARecord)
{
    std::string list = "# the corpus, one code a line\r\n\r\n";
    std::vector<std::pair<std::size_t, test::CorpusCode>> expected; // line, code
    std::size_t line = 2;
    int n = 0;
    for (const test::CorpusCode& code : test::readCorpus()) {
        ++line;
        const std::string name = "code " + std::to_string(n++);
        // Every other line with a tab instead of a colon; CR LF throughout.
        list += n % 2 ? name + ": " + code.pronto + "\r\n" : name + "\t" + code.pronto + "\r\n";
        expected.emplace_back(line, code);
    }
    const ImportResult result = test::placedInLibrary(readProntoList(list));
    ASSERT_FALSE(result.fileError);

    std::size_t imported = 0;
    std::size_t mismatches = 0;
    std::size_t cuts = 0;
    for (std::size_t k = 0; k < expected.size(); ++k) {
        const auto& [lineNumber, code] = expected[k];
        std::vector<std::string> notes;
        for (const ImportNote& note : result.notes)
            if (note.line == lineNumber)
                notes.push_back(note.reason);
        const auto converted = convertPronto(code.pronto);
        if (!converted || !allProntoWords(code.pronto)) {
            ASSERT_EQ(notes.size(), 1u) << code.description;
            EXPECT_NE(notes[0].find("not a learned Pronto code"), std::string::npos) << notes[0];
            continue;
        }
        if ((*converted)[1] == 0) { // a header with pairs of zeros: nothing to store
            ASSERT_EQ(notes.size(), 1u) << code.description;
            EXPECT_EQ(notes[0],
                      "code " + std::to_string(k) + ": no signal: its durations are all 0");
            continue;
        }
        ASSERT_LT(imported, result.codes.size());
        EXPECT_EQ(result.codes[imported].name, "code " + std::to_string(k));
        SignalBlock want = *converted;
        const bool cut = want[kNameOffset] != 0;
        std::fill(want.begin() + kNameOffset, want.end(), 0);
        EXPECT_EQ(result.codes[imported].recordBlock(), want) << code.description;
        ++imported;

        const std::string mismatch = mismatchOf(code.description);
        std::size_t at = 0;
        if (!mismatch.empty()) {
            ASSERT_FALSE(notes.empty()) << code.description;
            EXPECT_EQ(notes[at++].rfind("code " + std::to_string(k) + ": " + mismatch, 0), 0u)
                << notes[0];
            ++mismatches;
        }
        if (cut) {
            ASSERT_LT(at, notes.size()) << code.description;
            EXPECT_NE(notes[at++].find("too long for a library record (223 bytes)"),
                      std::string::npos);
            ++cuts;
        }
        EXPECT_EQ(notes.size(), at) << code.description;
    }
    EXPECT_EQ(result.codes.size(), imported);
    EXPECT_GT(imported, 70u);
    EXPECT_EQ(mismatches, 4u); // and the fifth holds no signal
    EXPECT_GT(cuts, 0u);
}

TEST(ProntoList, linesAndWhatBecomesOfThem)
{
    struct Case {
        std::string line;
        std::string name; // of the code imported, when one is
        bool imported;
        std::string note; // the whole note on the line, when there is one
    };
    const std::string longName(40, 'n');
    const std::vector<Case> cases = {
        {std::string("POWER: ") + kExampleCode, "POWER", true, ""},
        {std::string("POWER\t") + kExampleCode, "POWER", true, ""},
        {std::string("  TV: on: ") + kExampleCode, "TV: on", true, ""}, // names may hold colons
        {std::string("\"TV: on\": ") + kExampleCode, "TV: on", true, ""},
        {std::string("\"#1\": ") + kExampleCode, "#1", true, ""}, // not a comment in quotes
        {std::string("\"say \"\"hi\"\"\": ") + kExampleCode, "say \"hi\"", true, ""},
        {std::string("\"\": ") + kExampleCode, "", true, ""},
        {kExampleCode, "", true, ""},
        {std::string("0000\t006D 0002 0000 0060 0020 0010 0100"), "", true, ""}, // a code alone
        {longName + ": " + kExampleCode, longName.substr(0, 31), true, ""},
        {std::string("Caf\xC3\xA9 \xE2\x82\xAC: ") + kExampleCode, "Caf\xE9 \x80", true, ""},
        {std::string("Caf\xE9: ") + kExampleCode, "Caf\xE9", true, ""}, // already Windows-1252
        {"CUT: 0000 006D 0022 0002 0155 00AA", "CUT", true,
         "CUT: declares 34 + 2 pairs, holds 1: cut short?"},
        {"LONG: 0000 006D 0001 0000 0010 0010 0020 0020", "LONG", true,
         "LONG: declares 1 + 0 pairs, holds 2: the words after them are not read"},
        {"ODD: 0000 006D 0002 0000 0010 0010 0020", "ODD", true,
         "ODD: declares 2 + 0 pairs, holds 1 and a word: cut short?"},
        {"LOW: 0000 0100 0001 0000 0010 0010", "LOW", true,
         "LOW: carrier 16191 Hz is beyond what a block holds (18000 to 4608000 Hz): stored as "
         "18000 Hz"},
        {"", "", false, ""},
        {"   ", "", false, ""},
        {"# a comment: 0000 006D", "", false, ""},
        // A comment holding a whole code stays a comment, and says so.
        {std::string("# POWER: ") + kExampleCode, "", false,
         "a comment that holds a whole code: not read (a name that begins with # is read in "
         "double quotes)"},
        {std::string("#1: ") + kExampleCode, "", false,
         "a comment that holds a whole code: not read (a name that begins with # is read in "
         "double quotes)"},
        {std::string("#") + kExampleCode, "", false,
         "a comment that holds a whole code: not read (a name that begins with # is read in "
         "double quotes)"},
        {"# X: 0000 006D 0000 0000", "", false, ""}, // no signal: no code to miss
        {"MUTE:", "", false, "MUTE: no code after the name"},
        {"MUTE: \"\"", "", false, "MUTE: no code after the name"},
        {"MUTE: 0100 006D 0000 0001 0010 0010", "", false,
         "MUTE: not a learned Pronto code (its first word is not 0000)"},
        {"0000 0000 0000 0001", "", false, "not a learned Pronto code (its carrier word is 0)"},
        {"5000 0073 0000 0001 0001 0001", "", false,
         "not a learned Pronto code (its first word is not 0000)"},
        {"pulse 8880", "", false,
         "not a learned Pronto code (word 1 (\"pulse\") is not 1 to 4 hex digits)"},
        {"Remote codes for the TV", "", false,
         "not a learned Pronto code (word 1 (\"Remote\") is not 1 to 4 hex digits)"},
        {"hello world", "", false,
         "not a learned Pronto code (word 1 (\"hello\") is not 1 to 4 hex digits)"},
        {"X: 0000 0x6D 0000 0001", "", false,
         "X: not a learned Pronto code (word 2 (\"0x6D\") is not 1 to 4 hex digits)"},
        {"X: 0000 006D 00001 0000", "", false,
         "X: not a learned Pronto code (word 3 (\"00001\") is not 1 to 4 hex digits)"},
        {"X: 0000 006D 0001 0000 0010 0010,", "", false,
         "X: not a learned Pronto code (word 6 (\"0010,\") is not 1 to 4 hex digits)"},
        {"X: 0000 006D", "", false,
         "X: not a learned Pronto code (its header of four words is cut short)"},
        {"X: 0000 006D 0000 0000", "", false, "X: no signal: it holds no burst pairs"},
        {"X: 0000 006D 0001 0000 0000 0000", "", false, "X: no signal: its durations are all 0"},
        {"X: 0000 0001 0001 0000 0010 0010", "", false, "X: no signal: its durations are all 0"},
    };
    for (const Case& c : cases) {
        // Each line first, then a code, so that the file holds a code either way.
        const ImportResult result =
            test::placedInLibrary(readProntoList(c.line + "\nLAST: " + kExampleCode + "\n"));
        ASSERT_FALSE(result.fileError) << c.line;
        ASSERT_EQ(result.codes.size(), c.imported ? 2u : 1u) << c.line;
        if (c.imported) {
            EXPECT_EQ(result.codes[0].name, c.name) << c.line;
        }
        if (c.note.empty()) {
            EXPECT_TRUE(result.notes.empty()) << c.line << ": " << result.notes[0].reason;
        } else {
            ASSERT_EQ(result.notes.size(), 1u) << c.line;
            EXPECT_EQ(result.notes[0].line, 1u);
            EXPECT_EQ(result.notes[0].reason, c.note);
        }
    }
}

// Whole files: what is no list of codes is a file error, whatever a line of it might read as
// under the converter's own rules (a word without hex digits reads as 0 there); line ends of
// every system and a byte order mark read as the lines they show.
TEST(ProntoList, filesWithoutACodeAreAFileError_lineEndsAndAByteOrderMarkAreRead)
{
    std::string mode2;
    for (int i = 0; i < 200; ++i)
        mode2 += "pulse 8880\nspace 4450\npulse 560\nspace 1690\n";
    std::mt19937 random(21);
    std::string noise(100 * 1024, '\0');
    for (char& c : noise)
        c = static_cast<char>(random());
    const std::string code = kExampleCode;
    struct Case {
        std::string what;
        std::string text;
        std::vector<std::string> names; // none: the file error
    };
    const std::vector<Case> cases = {
        {"a mode2 capture", mode2, {}},
        {"100 KB of random bytes", noise, {}},
        {"a line of text", "Remote codes for the TV\n", {}},
        {"an empty file", "", {}},
        {"comments and names only", "# codes\nPOWER:\nMUTE:\n", {}},
        {"a byte order mark", "\xEF\xBB\xBFPOWER: " + code + "\n", {"POWER"}},
        {"CR line ends", "A: " + code + "\rB: " + code + "\rC: " + code, {"A", "B", "C"}},
        {"CR LF line ends", "A: " + code + "\r\n\r\nB: " + code + "\r\n", {"A", "B"}},
        {"mixed line ends",
         "A: " + code + "\nB: " + code + "\r\rC: " + code + "\r\n",
         {"A", "B", "C"}},
    };
    for (const Case& c : cases) {
        const ImportResult result = readProntoList(c.text);
        if (c.names.empty()) {
            ASSERT_TRUE(result.fileError) << c.what;
            EXPECT_EQ(*result.fileError, "no codes found in any format Tavrel reads") << c.what;
            EXPECT_TRUE(result.codes.empty()) << c.what;
            continue;
        }
        ASSERT_FALSE(result.fileError) << c.what;
        ASSERT_EQ(result.codes.size(), c.names.size()) << c.what;
        for (std::size_t i = 0; i < c.names.size(); ++i) {
            EXPECT_EQ(result.codes[i].name, c.names[i]) << c.what;
            EXPECT_EQ(result.codes[i].recordBlock(), *convertPronto(code)) << c.what;
        }
        EXPECT_TRUE(result.notes.empty()) << c.what;
    }
    // Lines are counted as they show: the third code of a CR file is on line 3.
    const ImportResult numbered = readProntoList("A: " + code + "\rB:\rC: " + code);
    ASSERT_EQ(numbered.notes.size(), 1u);
    EXPECT_EQ(numbered.notes[0].line, 2u);
}

// A learned code of random pairs at a carrier of 25 kHz or more.
std::string randomCode(std::mt19937& random)
{
    std::uniform_int_distribution<int> carrierWord(0x19, 0xA5); // 166 kHz down to 25 kHz
    std::uniform_int_distribution<int> pairs(0, 120);
    std::uniform_int_distribution<int> shortWord(0, 0x60);
    std::uniform_int_distribution<int> anyWord(0, 0xFFFF);
    char word[8];
    const int count = pairs(random);
    std::string text = "0000";
    auto append = [&](int value) {
        std::snprintf(word, sizeof word, " %04X", value);
        text += word;
    };
    append(carrierWord(random));
    append(count);
    append(0);
    for (int k = 0; k < 2 * count; ++k)
        append(random() % 8 == 0 ? anyWord(random) : shortWord(random));
    return text;
}

// However many lines are no code, the notes stay bounded: the first thousand one by one, the
// rest counted; nothing is held for a line that is no code.
TEST(ProntoList, notesOnSkippedLinesStayBounded)
{
    std::string text = std::string("POWER: ") + kExampleCode + "\n";
    for (int i = 0; i < 2600; ++i)
        text += "junk\n";
    const ImportResult result = readProntoList(text);
    ASSERT_EQ(result.codes.size(), 1u);
    ASSERT_EQ(result.notes.size(), 1001u);
    EXPECT_EQ(result.notes[999].line, 1001u);
    EXPECT_EQ(result.notes.back().line, 2601u);
    EXPECT_EQ(result.notes.back().reason, "and 1600 more lines skipped, not noted one by one");
    EXPECT_LE(result.codes.capacity(), kRecordCount);
}

// A list that holds a code many times (one device's keys under many names) reads each line as
// it reads that line alone: its name, line, signal, block and notes; so does a list of more
// distinct codes than the reader keeps converted.
TEST(ProntoList, aCodeHeldManyTimesIsReadOnEachLineAsItIsAlone)
{
    const std::string nec = test::kNecCode;
    const std::string example = kExampleCode;
    const std::string cut = "0000 0067 0002 0000 0060"; // its pairs cut short
    std::string text;
    std::vector<std::string> lines;
    for (int k = 0; k < 3000; ++k) {
        // Repeats of two codes and of a bad one among codes of words of their own.
        std::string code = k % 3 == 0   ? nec
                           : k % 7 == 0 ? cut
                           : k % 2 == 0
                               ? example
                               : "0000 006D 0001 0000 0060 " + [&] {
                                     char word[8];
                                     std::snprintf(word, sizeof word, "%04X", k % 4000 + 16);
                                     return std::string(word);
                                 }();
        lines.push_back("K" + std::to_string(k) + ": " + code);
        text += lines.back() + "\n";
    }
    const ImportResult all = readProntoList(text);
    std::size_t code = 0;
    std::size_t note = 0;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const ImportResult alone = readProntoList(lines[k] + "\n");
        for (const NamedSignal& one : alone.codes) {
            ASSERT_LT(code, all.codes.size());
            const NamedSignal& read = all.codes[code++];
            EXPECT_EQ(read.name, one.name) << lines[k];
            EXPECT_EQ(read.line, k + 1) << lines[k];
            EXPECT_EQ(read.signal, one.signal) << lines[k];
            ASSERT_TRUE(read.block && one.block) << lines[k];
            EXPECT_EQ(read.block->block, one.block->block) << lines[k];
            EXPECT_EQ(read.block->notes, one.block->notes) << lines[k];
        }
        for (const auto& n : alone.notes) {
            ASSERT_LT(note, all.notes.size());
            EXPECT_EQ(all.notes[note].line, k + 1) << lines[k];
            EXPECT_EQ(all.notes[note++].reason, n.reason) << lines[k];
            if (note == 1000)
                break; // the reader notes a thousand skipped lines one by one
        }
        if (note == 1000)
            break;
    }
    EXPECT_GT(code, 1000u);
}

TEST(ProntoList, exportThenConvert_givesEveryBlockBackByteForByte)
{
    std::vector<std::string> codes;
    for (const test::CorpusCode& code : test::readCorpus())
        codes.push_back(code.pronto);
    // Elements the encoder wrote back to back that one word cannot hold together: a pair
    // without a mark after a long space, long spaces in a row, at a high carrier.
    codes.push_back("0000 0016 0004 0000 0015 0041 FFFF FFFF 0000 0001 0001 D0B9");
    codes.push_back("0000 0016 0004 0000 0011 FFFF 0000 FFFF 0000 FFFF 0011 0010");
    std::mt19937 random(25000);
    for (int i = 0; i < 3000; ++i)
        codes.push_back(randomCode(random));

    int checked = 0;
    for (const std::string& code : codes) {
        const auto block = convertPronto(code);
        if (!block)
            continue;
        const std::uint32_t carrierHz = kBlockClockHz / ((*block)[0] + 1u);
        if (carrierHz < 25000)
            continue;
        ++checked;
        const std::string exported = prontoText(*block);
        ASSERT_EQ(convertPronto(exported), block) << code << "\n -> " << exported;
    }
    EXPECT_GT(checked, 2900);
}

TEST(ProntoList, libraryExport_namesEachRecordWithACodeAndReadsBack)
{
    auto library = std::make_unique<CodeLibrary>();
    NameList names;
    const SignalBlock block = *convertPronto(kExampleCode);
    for (std::size_t row : {3u, 700u, 1023u})
        putBlock(*library, row, block);
    library->records[5][0] = 0x78; // a carrier alone is no code
    names[3] = "TV on";
    names[700] = "Caf\xE9";

    const ExportResult exported = writeProntoList(libraryCodes(*library, names));
    const std::string code = prontoText(block);
    EXPECT_EQ(exported.text,
              "TV on: " + code + "\nCaf\xC3\xA9: " + code + "\nIR_1023: " + code + "\n");
    EXPECT_TRUE(exported.notes.empty());

    const ImportResult back = readCodes(exported.text, "list.txt");
    ASSERT_EQ(back.codes.size(), 3u);
    EXPECT_EQ(back.codes[1].name, "Caf\xE9");
    for (const NamedSignal& named : back.codes)
        EXPECT_EQ(named.recordBlock(), block);
}

// Every name comes back as it was written, also one the list would read as a comment or
// whose colon might be taken for the one before the code.
TEST(ProntoList, namesThatLookLikeSyntaxAreQuotedAndReadBack)
{
    struct Case {
        std::string name;
        std::string written; // how the line begins
    };
    const std::vector<Case> cases = {
        {"#1", "\"#1\": "},
        {"# not a comment", "\"# not a comment\": "},
        {"TV: on", "\"TV: on\": "},
        {"ends:", "\"ends:\": "},
        {"\"quoted\"", "\"\"\"quoted\"\"\": "},
        {"say \"hi\"", "say \"hi\": "}, // a quote inside is no quoting form
        {"a#b", "a#b: "},
        {"POWER", "POWER: "},
    };
    auto library = std::make_unique<CodeLibrary>();
    NameList names;
    const SignalBlock block = *convertPronto(kExampleCode);
    for (std::size_t row = 0; row < cases.size(); ++row) {
        putBlock(*library, row, block);
        names[row] = cases[row].name;
    }
    const ExportResult exported = writeProntoList(libraryCodes(*library, names));
    std::istringstream lines(exported.text);
    std::string line;
    for (const Case& c : cases) {
        std::getline(lines, line);
        EXPECT_EQ(line.rfind(c.written, 0), 0u) << line;
    }
    const ImportResult back = readProntoList(exported.text);
    ASSERT_EQ(back.codes.size(), cases.size());
    for (std::size_t row = 0; row < cases.size(); ++row)
        EXPECT_EQ(back.codes[row].name, cases[row].name);
}

// For every carrier byte the export writes a code that converts: back to that byte where a
// carrier word reaches it, else to the nearest byte one reaches, and then it says so. Never a
// code without durations.
TEST(ProntoList, everyCarrierByteThroughTheExportAndBack)
{
    auto library = std::make_unique<CodeLibrary>();
    NameList names;
    const SignalBlock code = *convertPronto(kExampleCode);
    for (std::size_t carrier = 0; carrier < 256; ++carrier) {
        putBlock(*library, carrier, code);
        library->records[carrier][0] = static_cast<std::uint8_t>(carrier);
    }
    const ExportResult exported = writeProntoList(libraryCodes(*library, names));
    const ImportResult back = readProntoList(exported.text);
    ASSERT_EQ(back.codes.size(), 256u);

    std::size_t noted = 0;
    for (std::size_t carrier = 0; carrier < 256; ++carrier) {
        const std::uint8_t got = back.codes[carrier].recordBlock()[0];
        const std::string row = "row " + std::to_string(carrier) + ": ";
        const auto note = std::find_if(exported.notes.begin(), exported.notes.end(),
                                       [&](const std::string& n) { return n.rfind(row, 0) == 0; });
        if (got == carrier) {
            EXPECT_EQ(note, exported.notes.end()) << *note;
        } else {
            ++noted;
            ASSERT_NE(note, exported.notes.end()) << carrier;
            EXPECT_EQ(*note,
                      row + "no Pronto carrier word converts back to carrier byte " +
                          std::to_string(carrier) + " (" +
                          std::to_string(carrierHzOfByte(static_cast<std::uint8_t>(carrier))) +
                          " Hz); written as the nearest that does, byte " + std::to_string(got) +
                          " (" + std::to_string(carrierHzOfByte(got)) + " Hz)");
            // No byte between them is one a word could have reached.
            for (unsigned b = std::min<unsigned>(got, static_cast<unsigned>(carrier)) + 1;
                 b < std::max<unsigned>(got, static_cast<unsigned>(carrier)); ++b)
                EXPECT_NE(prontoCarrier(static_cast<std::uint8_t>(b)).byte, b);
        }
        // Durations come back whole: the block holds the code's elements.
        EXPECT_NE(back.codes[carrier].recordBlock()[1], 0) << carrier;
        if (carrierHzOfByte(got) >= 25000) {
            EXPECT_TRUE(std::equal(code.begin() + 1, code.end(),
                                   back.codes[carrier].recordBlock().begin() + 1))
                << carrier;
        }
    }
    EXPECT_EQ(noted, exported.notes.size());
    // The bytes above 1 MHz (0 to 3) and some 25 of the others have no word of their own.
    EXPECT_GE(noted, 4u);
    EXPECT_LT(noted, 40u);
}

TEST(ProntoList, aRecordWithoutADurationIsLeftOutWithANote)
{
    auto library = std::make_unique<CodeLibrary>();
    NameList names;
    putBlock(*library, 4, *convertPronto(kExampleCode));
    library->records[9][0] = 0x78;
    library->records[9][2] = 0x85; // an element after a zero byte is no part of the code
    const ExportResult exported = writeProntoList(libraryCodes(*library, names));
    EXPECT_EQ(exported.notes,
              std::vector<std::string>{"row 9: no duration before its first zero byte; left out"});
    EXPECT_EQ(exported.text, "IR_4: " + prontoText(*convertPronto(kExampleCode)) + "\n");
}

} // namespace
} // namespace tavrel
