#include "formats/ProntoList.h"

#include "Corpus.h"
#include "TestCodes.h"
#include "formats/Import.h"
#include "signal/ProntoConverter.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace tavrel {
namespace {

using test::kExampleCode;

TEST(ProntoList, corpusAsANamedList_importsExactlyTheBlocksConvertGives)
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
    const ImportResult result = readProntoList(list);

    std::size_t imported = 0;
    std::size_t notes = 0;
    for (std::size_t k = 0; k < expected.size(); ++k) {
        const auto& [lineNumber, code] = expected[k];
        const auto converted = convertProntoCode(code.pronto);
        if (!converted) {
            ASSERT_LT(notes, result.notes.size());
            EXPECT_EQ(result.notes[notes].line, lineNumber) << code.description;
            EXPECT_NE(result.notes[notes].reason.find("not a learned Pronto code"),
                      std::string::npos);
            ++notes;
            continue;
        }
        ASSERT_LT(imported, result.codes.size());
        EXPECT_EQ(result.codes[imported].block, converted->block) << code.description;
        EXPECT_EQ(result.codes[imported].name, "code " + std::to_string(k));
        ++imported;
        if (converted->cut()) {
            ASSERT_LT(notes, result.notes.size());
            EXPECT_EQ(result.notes[notes].line, lineNumber);
            EXPECT_NE(result.notes[notes].reason.find("too long for one block"), std::string::npos);
            ++notes;
        }
    }
    EXPECT_EQ(result.codes.size(), imported);
    EXPECT_EQ(result.notes.size(), notes);
    EXPECT_GT(imported, 70u);
}

TEST(ProntoList, linesAndWhatBecomesOfThem)
{
    struct Case {
        std::string line;
        std::string name; // of the code imported, when one is
        bool imported;
        std::string reason; // a part of the note, when there is one
    };
    const std::string longName(40, 'n');
    const std::vector<Case> cases = {
        {std::string("POWER: ") + kExampleCode, "POWER", true, ""},
        {std::string("POWER\t") + kExampleCode, "POWER", true, ""},
        {std::string("  TV: on: ") + kExampleCode, "TV: on", true, ""}, // names may hold colons
        {kExampleCode, "", true, ""},
        {std::string("0000\t006D 0002 0000 0060 0020 0010 0100"), "", true, ""}, // a code alone
        {longName + ": " + kExampleCode, longName.substr(0, 31), true, ""},
        {std::string("Caf\xC3\xA9 \xE2\x82\xAC: ") + kExampleCode, "Caf\xE9 \x80", true, ""},
        {std::string("Caf\xE9: ") + kExampleCode, "Caf\xE9", true, ""}, // already Windows-1252
        {"", "", false, ""},
        {"   ", "", false, ""},
        {"# a comment: 0000 006D", "", false, ""},
        {"MUTE:", "", false, "MUTE: no code after the name"},
        {"MUTE: 0100 006D 0000 0001 0010 0010", "", false, "MUTE: not a learned Pronto code"},
        {"0000 0000 0000 0001", "", false, "its carrier word is 0"},
        {"5000 0073 0000 0001 0001 0001", "", false, "its first word is not 0000"},
        {"hello world", "", false, "its carrier word is 0"}, // no digits read as 0
        {"MUTE: \"\"", "", false, "MUTE: not a learned Pronto code (it holds no words)"},
    };
    for (const Case& c : cases) {
        const ImportResult result = readProntoList(c.line + "\n");
        ASSERT_EQ(result.codes.size(), c.imported ? 1u : 0u) << c.line;
        if (c.imported) {
            EXPECT_EQ(result.codes[0].name, c.name) << c.line;
        }
        if (c.reason.empty()) {
            EXPECT_TRUE(result.notes.empty()) << c.line;
        } else {
            ASSERT_EQ(result.notes.size(), 1u) << c.line;
            EXPECT_EQ(result.notes[0].line, 1u);
            EXPECT_NE(result.notes[0].reason.find(c.reason), std::string::npos)
                << result.notes[0].reason;
        }
    }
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

    const std::string text = writeProntoList(*library, names);
    const std::string code = prontoText(block);
    EXPECT_EQ(text, "TV on: " + code + "\nCaf\xC3\xA9: " + code + "\nIR_1023: " + code + "\n");

    const ImportResult back = readCodes(text, "list.txt");
    ASSERT_EQ(back.codes.size(), 3u);
    EXPECT_EQ(back.codes[1].name, "Caf\xE9");
    for (const NamedBlock& named : back.codes)
        EXPECT_EQ(named.block, block);
}

} // namespace
} // namespace tavrel
