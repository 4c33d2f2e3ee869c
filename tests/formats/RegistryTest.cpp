// The format table as its users meet it: an import finds the reader by the content, a name on
// the command line finds its format or says which there are, a dialog's filter names its
// format, and what each format writes is read back as that format.
#include "formats/Registry.h"

#include "Corpus.h"
#include "FormatTesting.h"
#include "TempDir.h"
#include "TestCodes.h"
#include "formats/Import.h"
#include "signal/Durations.h"
#include "signal/ProntoConverter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <set>

namespace tavrel {
namespace {

const char* const kRawRemote = R"(
begin remote
  name RAW
  flags RAW_CODES
  gap 40000
  begin raw_codes
    name KEY_OK
      900 450 560 560 560
  end raw_codes
end remote
)";

TEST(FormatRegistry, idsAreUniqueAndEveryFormatIsReadOrWritten)
{
    std::set<std::string_view> ids;
    for (const Format& format : formats()) {
        EXPECT_TRUE(ids.insert(format.id).second) << format.id;
        EXPECT_FALSE(format.label.empty()) << format.id;
        EXPECT_FALSE(format.patterns.empty()) << format.id;
        EXPECT_TRUE(format.read != nullptr || format.write != nullptr) << format.id;
    }
    // The Pronto list comes first: an export dialog starts at the first filter.
    ASSERT_FALSE(formatIds(FormatUse::Export).empty());
    EXPECT_EQ(formatIds(FormatUse::Export)[0], "pronto");
}

TEST(FormatRegistry, theContentPicksTheReader)
{
    struct Case {
        std::string text;
        std::string_view format;
    };
    const std::vector<Case> cases = {
        {kRawRemote, "lirc"},
        {" BEGIN  Remote \r\n  name X\r\n", "lirc"},
        {"# a comment\nbegin remote\n", "lirc"},
        {std::string("POWER: ") + test::kExampleCode + "\n", "pronto"},
        {test::kNecCode, "pronto"},
        {"begin remotes\nPOWER: 0000 006D", "pronto"},
        {"# gathers a folder\ninclude \"lircd.conf.d/*.conf\"\n", "lirc"}, // includes only
        {"include <remote.conf>\r\n", "lirc"},
        {"\xEF\xBB\xBF# a remote\rbegin remote\r", "lirc"}, // a byte order mark, CR ends
        {"include \"a.conf\"\nPOWER: 0000 006D 0000 0000\n", "pronto"},
        {"include: 0000 006D 0000 0000\n", "pronto"},
        {"remote begin\n", "pronto"},
        {"", "pronto"},
        {"hello world", "pronto"},
        {"functionname,protocol,device,subdevice,function\nPOWER,NEC1,4,-1,8\n", "irdb"},
        {"pulse 9000\nspace 4500\npulse 560\ntimeout 40000\n", "mode2"},
        {"Using driver default\nspace 16777215\npulse 500\n", "mode2"},
        {"POWER: sendir,1:1,1,38000,1,1,342,171,21,1500\n", "gc"},
        {"\"POWER\",\"sendir,1:1,1,38000,1,1,342,171,21,1500\",\"0000 006D\",,\n", "gc"},
        {"POWER: JgAEAAoKCgo=\n", "broadlink"},
        {"{\"supportedController\": \"Broadlink\", \"commands\": {}}", "smartir"},
        {"# a comment: JgAEAAoKCgo=\nPOWER: JgAE AAoKCgo=\n", "pronto"}, // neither a code
        {"Filetype: IR signals file\nVersion: 1\n", "flipper"},
        // A name comment that a Broadlink line would take for a name and base64.
        {"# name: sources/EXT1\npulse 960\nspace 960\npulse 1960\ntimeout 0\n", "mode2"},
        {"# name: POWER\npulse 9000\n# name: sendir,1:1,1,38000,1,1,2,2\npulse 5\n", "mode2"},
    };
    for (const Case& c : cases) {
        const Format* format = sniffFormat(c.text);
        ASSERT_NE(format, nullptr) << c.text;
        EXPECT_EQ(format->id, c.format) << c.text;
    }

    const ImportResult remote = readCodes(kRawRemote, "remote.conf");
    ASSERT_EQ(remote.codes.size(), 1u);
    EXPECT_EQ(remote.codes[0].name, "KEY_OK");
    const ImportResult list = readCodes(std::string("POWER: ") + test::kNecCode, "list.txt");
    ASSERT_EQ(list.codes.size(), 1u);
    EXPECT_EQ(list.codes[0].recordBlock(), *convertPronto(test::kNecCode));
}

// Each real file of tests/data is claimed by its own format's sniff and by no other's.
TEST(FormatRegistry, realFilesAreClaimedByTheirFormatOnly)
{
    const std::vector<std::pair<std::string, std::string_view>> files = {
        {"mode2/crowpi-play-pause.txt", "mode2"},
        {"mode2/ir-ctl-sony-tail.txt", "mode2"},
        {"gc/onkyo-zone2.txt", "gc"},
        {"broadlink/smartir-philips-1000.json", "smartir"},
        {"broadlink/smartir-panasonic-1020-excerpt.json", "smartir"},
        {"broadlink/smartir-kaze-fan-1000-excerpt.json", "smartir"},
        {"broadlink/ha-broadlink-store-excerpt.json", "smartir"},
        {"flipper/Universal_POWER_OFF.ir", "flipper"},
        {"flipper/Universal_POWER_OFF_2.ir", "flipper"},
        {"flipper/Sony_RM-YD028-excerpt.ir", "flipper"},
        {"flipper/Panasonic_TX_42AS650E-excerpt.ir", "flipper"},
        {"flipper/Philips_TV_Universal-excerpt.ir", "flipper"},
        {"flipper/Edifier_Speakers_RC31A.ir", "flipper"},
        {"flipper/Daikin_ARC480A41-excerpt.ir", "flipper"},
        {"flipper/GE_DISCREET_CODES.ir", "flipper"},
        {"flipper/EIKI_LC-360.ir", "flipper"},
        {"flipper/HarmanKardon_AVR-excerpt.ir", "flipper"},
        {"flipper/Sony_RDR-VX530-excerpt.ir", "flipper"},
        {"flipper/Lutron_Maestro_Fan.ir", "flipper"},
        {"flipper/Q_Acoustics_M40.ir", "flipper"},
        {"flipper/DeLonghi_PAC-N81.ir", "flipper"},
        {"lirc/sharp-GA840WJSA.lircd.conf", "lirc"},
    };
    for (const auto& [file, id] : files) {
        const std::string text = test::dataFile(file);
        ASSERT_FALSE(text.empty()) << file;
        for (const Format& format : formats()) {
            if (format.sniff != nullptr) {
                EXPECT_EQ(format.sniff(text), format.id == id) << file << " and " << format.id;
            }
        }
        const Format* sniffed = sniffFormat(text);
        ASSERT_NE(sniffed, nullptr);
        EXPECT_EQ(sniffed->id, id) << file;
    }
}

// A file is told by its first lines: a mode2 file whose names look like other formats' codes
// (a SmartIR file's nested keys), written by Tavrel, is mode2; and what follows the first
// 64 KiB does not change what they say.
TEST(FormatRegistry, aFileIsToldByItsFirstLines)
{
    const ImportResult smartIr = readCodes(test::dataFile("broadlink/smartir-philips-1000.json"),
                                           "smartir-philips-1000.json");
    ASSERT_FALSE(smartIr.fileError);
    std::vector<ExportCode> codes;
    for (const NamedSignal& code : smartIr.codes)
        codes.push_back({code.signal, code.name, codes.size() + 1, "code"});
    const std::string mode2 = findFormat("mode2", FormatUse::Export).format->write(codes, {}).text;
    ASSERT_NE(mode2.find("# name: sources/EXT1\n"), std::string::npos);
    ASSERT_NE(sniffFormat(mode2), nullptr);
    EXPECT_EQ(sniffFormat(mode2)->id, "mode2");
    const ImportResult back = readCodes(mode2, "philips.mode2");
    ASSERT_FALSE(back.fileError) << *back.fileError;
    EXPECT_EQ(back.codes.size(), smartIr.codes.size());

    std::string longFile;
    while (longFile.size() < 64 * 1024)
        longFile += "pulse 560\nspace 560\n";
    for (int i = 0; i < 20000; ++i)
        longFile += "not a mode2 line\n";
    ASSERT_NE(sniffFormat(longFile), nullptr);
    EXPECT_EQ(sniffFormat(longFile)->id, "mode2");
    EXPECT_FALSE(findFormat("mode2", FormatUse::Import).format->sniff(longFile)) << "the whole";
}

TEST(FormatRegistry, aNameFindsItsFormat_anyOtherIsAnErrorNamingTheChoices)
{
    struct Case {
        std::string id;
        FormatUse use;
        std::string_view found; // empty: an error
        std::string error;      // how it begins (formats added later follow the ones named)
    };
    const std::vector<Case> cases = {
        {"pronto", FormatUse::Export, "pronto", ""},
        {"lirc", FormatUse::Export, "lirc", ""},
        {"lirc", FormatUse::Import, "lirc", ""},
        {"csv", FormatUse::Export, "", "unknown format \"csv\"; export formats: pronto, lirc"},
        {"", FormatUse::Import, "", "unknown format \"\"; import formats: pronto, lirc"},
        {"LIRC", FormatUse::Export, "", "unknown format \"LIRC\"; export formats: pronto, lirc"},
        {"pronto ", FormatUse::Export, "",
         "unknown format \"pronto \"; export formats: pronto, lirc"},
    };
    for (const Case& c : cases) {
        const FormatChoice choice = findFormat(c.id, c.use);
        if (c.found.empty()) {
            EXPECT_EQ(choice.format, nullptr) << c.id;
            EXPECT_EQ(choice.error.rfind(c.error, 0), 0u) << choice.error;
        } else {
            ASSERT_NE(choice.format, nullptr) << c.id;
            EXPECT_EQ(choice.format->id, c.found);
            EXPECT_TRUE(choice.error.empty()) << choice.error;
        }
    }
}

TEST(FormatRegistry, dialogFiltersNameTheirFormats)
{
    EXPECT_EQ(fileFilter(*findFormat("pronto", FormatUse::Export).format), "Pronto list (*.txt)");
    EXPECT_EQ(fileFilter(*findFormat("lirc", FormatUse::Export).format), "LIRC remote (*.conf)");
    const Format several{.id = "x", .label = "Several", .patterns = {"*.a", "*.bc", "name"}};
    EXPECT_EQ(fileFilter(several), "Several (*.a *.bc name)");

    ASSERT_EQ(fileFilters(FormatUse::Export).size(), formatsFor(FormatUse::Export).size());
    for (const std::string& filter : fileFilters(FormatUse::Export)) {
        const Format* format = formatOfFilter(filter, FormatUse::Export);
        ASSERT_NE(format, nullptr) << filter;
        EXPECT_EQ(fileFilter(*format), filter);
    }
    EXPECT_EQ(formatOfFilter("All files (*)", FormatUse::Export), nullptr);
    EXPECT_EQ(formatOfFilter("", FormatUse::Export), nullptr);
}

// Whatever a format writes, an import recognises as that format and reads back to the codes
// and names written.
TEST(FormatRegistry, whatEachFormatWritesIsReadBackAsThatFormat)
{
    auto library = std::make_unique<CodeLibrary>();
    NameList names;
    putBlock(*library, 2, *convertPronto(test::kNecCode));
    putBlock(*library, 9, *convertPronto(test::kExampleCode));
    names[2] = "POWER";
    names[9] = "MUTE";
    for (const Format& format : formats()) {
        if (format.write == nullptr || format.read == nullptr)
            continue;
        const std::string text = writeLibrary(format, *library, names).text;
        const Format* sniffed = sniffFormat(text);
        ASSERT_NE(sniffed, nullptr) << format.id;
        EXPECT_EQ(sniffed->id, format.id);
        const ImportResult back = readCodes(text, "written");
        EXPECT_FALSE(back.fileError) << format.id << ": " << *back.fileError;
        ASSERT_EQ(back.codes.size(), 2u) << format.id;
        EXPECT_EQ(back.codes[0].name, "POWER") << format.id;
        EXPECT_EQ(back.codes[1].name, "MUTE") << format.id;
    }
}

// Every row of a library filled with the corpus's codes, over and over, named "code ROW": a
// text of several 64 KiB pieces in every format.
struct FullCorpusLibrary {
    std::unique_ptr<CodeLibrary> library = std::make_unique<CodeLibrary>();
    NameList names;

    FullCorpusLibrary()
    {
        std::vector<SignalBlock> blocks;
        for (const test::CorpusCode& code : test::readCorpus())
            if (const auto block = convertPronto(code.pronto))
                blocks.push_back(*block);
        for (std::size_t row = 0; !blocks.empty() && row < kRecordCount; ++row) {
            putBlock(*library, row, blocks[row % blocks.size()]);
            names[row] = "code " + std::to_string(row);
        }
    }
};

// A writer told to hand its text over as it goes gives, piece after piece and then the rest,
// the text it writes whole: nothing it has handed over is changed afterwards, nothing lost.
TEST(FormatRegistry, eachWriterHandsOverItsTextInPiecesThatMakeTheWholeText)
{
    const FullCorpusLibrary corpus;
    const std::vector<ExportCode> codes = libraryCodes(*corpus.library, corpus.names);
    for (const Format& format : formats()) {
        if (format.write == nullptr)
            continue;
        const ExportResult whole = format.write(codes, {});
        std::vector<std::string> pieces;
        const ExportResult flushed = format.write(
            codes, {.flush = [&](std::string_view piece) { pieces.emplace_back(piece); }});
        EXPECT_FALSE(pieces.empty()) << format.id;
        std::string joinedText;
        for (const std::string& piece : pieces) {
            EXPECT_GE(piece.size(), kFlushBytes) << format.id;
            joinedText += piece;
        }
        EXPECT_LT(flushed.text.size(), 2 * kFlushBytes) << format.id;
        EXPECT_EQ(joinedText + flushed.text, whole.text) << format.id;
        EXPECT_EQ(flushed.notes, whole.notes) << format.id;
    }
}

// A reader given a sink hands it every code it would have kept, in order, and keeps none;
// codes kept for a conversion as their bytes alone are the codes a whole block each would be.
TEST(FormatRegistry, everyReaderHandsItsCodesToASinkAndKeptCodesAreTheSameCodes)
{
    const FullCorpusLibrary corpus;
    for (const Format& format : formats()) {
        if (format.read == nullptr)
            continue;
        // A format Tavrel only reads: rows of its own.
        const std::string text =
            format.write != nullptr
                ? writeLibrary(format, *corpus.library, corpus.names).text
                : "functionname,protocol,device,subdevice,function\nPOWER,NEC1,4,-1,8\n"
                  "MUTE,RC5,0,-1,13\nbad,NEC1,999,-1,1\nVOL+,Sony12,1,-1,18\n";
        const ImportResult whole = format.read(text, "codes", nullptr);
        ASSERT_FALSE(whole.fileError) << format.id;
        std::vector<NamedSignal> handed;
        const CodeSink sink = [&](NamedSignal&& code) { handed.push_back(std::move(code)); };
        const ImportResult sunk = format.read(text, "codes", &sink);
        EXPECT_TRUE(sunk.codes.empty()) << format.id;
        EXPECT_EQ(sunk.codeCount, whole.codes.size()) << format.id;
        EXPECT_EQ(sunk.notes.size(), whole.notes.size()) << format.id;
        ASSERT_EQ(handed.size(), whole.codes.size()) << format.id;
        KeptCodes kept;
        std::uint32_t place = 0;
        for (std::size_t i = 0; i < handed.size(); ++i) {
            EXPECT_EQ(handed[i].name, whole.codes[i].name) << format.id << " code " << i;
            EXPECT_EQ(handed[i].recordBlock(), whole.codes[i].recordBlock())
                << format.id << " code " << i;
            kept.keep(std::move(handed[i]), 1, ++place);
        }
        const std::vector<std::string> origins = {"elsewhere", "codes"};
        const std::vector<ExportCode> codes = kept.codes(origins);
        ASSERT_EQ(codes.size(), whole.codes.size()) << format.id;
        for (std::size_t i = 0; i < codes.size(); ++i) {
            EXPECT_EQ(codes[i].name, whole.codes[i].name) << format.id << " code " << i;
            EXPECT_EQ(codes[i].number, i + 1) << format.id << " code " << i;
            EXPECT_EQ(codes[i].label, "codes: code " + std::to_string(i + 1)) << format.id;
            EXPECT_EQ(codes[i].signal, whole.codes[i].signal) << format.id << " code " << i;
        }
    }
}

// One code's text names the code where the format's text does: by the name given, a blank
// one as an export names its row, and without a name by what the code decodes as.
TEST(FormatRegistry, oneCodesTextNamesTheCodeAsGiven)
{
    const Format& flipper = *findFormat("flipper", FormatUse::Export).format;
    const SignalBlock nec = *convertPronto(test::kNecCode);
    const SignalBlock raw = *convertPronto(test::kExampleCode);
    struct Case {
        const SignalBlock* code;
        std::optional<std::string> name;
        std::string first; // line of the text
    };
    const std::vector<Case> cases = {
        {&nec, "TV on", "name: TV on"},
        {&nec, "Caf\xE9", "name: Caf\xC3\xA9"}, // 8-bit in, UTF-8 out
        {&nec, "", "name: IR_7"},
        {&nec, std::nullopt, "name: NEC1 D=4 F=2"},
        {&raw, std::nullopt, "name: code"},
    };
    for (const Case& c : cases) {
        const ExportResult copied = copyText(flipper, *c.code, c.name, 7);
        EXPECT_EQ(copied.text.substr(0, copied.text.find('\n')), c.first) << c.first;
    }
    const Format& pronto = *findFormat("pronto", FormatUse::Export).format;
    EXPECT_EQ(copyText(pronto, nec, "TV on", 7).text, copyText(pronto, nec).text); // no name
}

TEST(FormatRegistry, aFileThatCannotBeReadIsAFileErrorWithoutCodesOrNotes)
{
    test::TempDir dir;
    std::ofstream(dir.file("bad.conf")) << "begin remote\n  name X\n  bits banana\n";
    std::ofstream(dir.file("list.txt")) << "POWER:\n";
    struct Case {
        std::string path;
        std::string error; // empty: any reason
    };
    const std::vector<Case> cases = {
        {dir.file("missing.txt"), ""},
        {dir.path().string(), ""},
        {dir.file("bad.conf"), "LIRC could not read this file as a remote"},
        {dir.file("list.txt"), "no codes found in any format Tavrel reads"},
    };
    for (const Case& c : cases) {
        const ImportResult result = readCodesFile(c.path);
        ASSERT_TRUE(result.fileError) << c.path;
        EXPECT_FALSE(result.fileError->empty());
        if (!c.error.empty()) {
            EXPECT_EQ(*result.fileError, c.error);
        }
        EXPECT_TRUE(result.codes.empty());
        EXPECT_TRUE(result.notes.empty());
    }
}

} // namespace
} // namespace tavrel

namespace tavrel {
namespace {

// An import into a library keeps a library's worth of a file's codes and counts the rest, so
// a file of very many codes costs no more than its text; the summary says how many did not
// fit.
TEST(FormatRegistry, anImportKeepsALibrarysWorthOfCodesAndCountsTheRest)
{
    test::TempDir dir;
    const std::string path = dir.file("many.txt");
    {
        std::ofstream out(path);
        for (int i = 0; i < 3000; ++i)
            out << "K" << i << ": " << test::kExampleCode << "\n";
    }
    const ImportResult result = readCodesForLibrary(path);
    ASSERT_FALSE(result.fileError);
    EXPECT_EQ(result.codes.size(), kRecordCount);
    EXPECT_EQ(result.codeCount, 3000u);
    EXPECT_EQ(result.codes.back().name, "K1023");
    PlacedRows placed;
    placed.first = 0;
    placed.count = kRecordCount;
    placed.span = kRecordCount;
    EXPECT_EQ(importSummary(result, placed), "Imported 1024 codes into rows 0 to 1023.\n"
                                             "1976 more did not fit below the last row.");
}

} // namespace
} // namespace tavrel
