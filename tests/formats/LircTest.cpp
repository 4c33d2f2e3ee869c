// LIRC remote files: what LIRC's own irsimsend sends for a remote is what the imported blocks
// encode; what irsimsend sends for an exported remote is every duration of every block; and
// an exported remote reads back through LIRC's parser to the same durations.
#include "formats/Lirc.h"

#include "Corpus.h"
#include "Irsimsend.h"
#include "TempDir.h"
#include "signal/BlockMatchers.h"
#include "signal/Durations.h"
#include "signal/ProntoConverter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>

namespace tavrel {
namespace {

const char* const kNecRemote = R"(
# An NEC-style remote: header, ones and zeros, a trailing pulse and a constant-length gap.
begin remote
  name  TEST_NEC
  bits           16
  flags SPACE_ENC|CONST_LENGTH
  eps            30
  aeps          100
  header       9000  4500
  one           560  1690
  zero          560   560
  ptrail        560
  repeat       9000  2250
  pre_data_bits   16
  pre_data       0x04FB
  gap          108000
  toggle_bit_mask 0x0
  frequency    38000
      begin codes
          KEY_POWER                0x08F7
          KEY_MUTE                 0x10EF
          KEY_VOLUMEUP             0x02FD
      end codes
end remote
)";

const char* const kRc5Remote = R"(
begin remote
  name  TEST_RC5
  bits           11
  flags RC5|CONST_LENGTH
  eps            30
  aeps          100
  one           889   889
  zero          889   889
  plead         889
  pre_data_bits   2
  pre_data       0x2
  gap          113792
  toggle_bit_mask 0x0
  frequency    36000
      begin codes
          KEY_1                    0x001
          KEY_2                    0x002
          KEY_STANDBY              0x00C
      end codes
end remote
)";

TEST(LircRemote, protocolRemotes_importAsIrsimsendSendsThem)
{
    test::TempDir dir;
    for (const auto& [conf, hz] : {std::pair{kNecRemote, 38000u}, std::pair{kRc5Remote, 36000u}}) {
        const auto sent = test::irsimsend(dir, conf, 20000);
        const ImportResult result = readLircRemote(conf, "remote.conf");
        EXPECT_TRUE(result.notes.empty());
        ASSERT_EQ(result.codes.size(), 3u);
        ASSERT_EQ(sent.size(), 3u);
        for (std::size_t k = 0; k < 3; ++k) {
            const EncodedBlock want = encodeBlock(carrierByteForHz(hz), test::pairsOf(sent[k]));
            EXPECT_EQ(result.codes[k].recordBlock(), want.block) << result.codes[k].name;

            // Read back, each duration is within one 40 us unit of what LIRC sends.
            const std::vector<Stretch> runs = blockRuns(result.codes[k].recordBlock());
            ASSERT_EQ(runs.size(), sent[k].size()) << result.codes[k].name;
            for (std::size_t i = 0; i < runs.size(); ++i) {
                EXPECT_LT(runs[i].micros, sent[k][i] + kUnitMicros);
                EXPECT_GE(runs[i].micros, sent[k][i] > 80 ? sent[k][i] : 0u);
            }
        }
        EXPECT_EQ(result.codes[0].name, conf == kNecRemote ? "KEY_POWER" : "KEY_1");
    }
}

// A press is the code and its min_repeat repeats; the last repeat is what lircd sends again
// while the key is held: the signal's repeat, the rest its intro. A remote without min_repeat
// sends the code alone.
TEST(LircRemote, aPressesLastRepeatIsTheSignalsRepeat)
{
    const auto remote = [](const std::string& minRepeat) {
        return "begin remote\n  name R\n  flags RAW_CODES\n  gap 30000\n" + minRepeat +
               "  begin raw_codes\n    name K\n      900 450 560\n  end raw_codes\nend remote\n";
    };
    const ImportResult twice = readLircRemote(remote("  min_repeat 2\n"), "r.conf");
    ASSERT_EQ(twice.codes.size(), 1u);
    const IrSignal& signal = twice.codes[0].signal;
    const Durations frame{900, 450, 560, 30000};
    EXPECT_EQ(signal.intro, (Durations{900, 450, 560, 30000, 900, 450, 560, 30000}));
    EXPECT_EQ(signal.repeat, frame);
    EXPECT_EQ(signal.press(1).size(), 3 * frame.size());

    const ImportResult once = readLircRemote(remote(""), "r.conf");
    ASSERT_EQ(once.codes.size(), 1u);
    EXPECT_EQ(once.codes[0].signal.intro, frame);
    EXPECT_TRUE(once.codes[0].signal.repeat.empty());
}

TEST(LircRemote, rawRemoteWithoutFrequency_is38kHzAndBadFilesSayWhy)
{
    const ImportResult raw = readLircRemote(R"(
begin remote
  name RAW
  flags RAW_CODES
  eps 30
  aeps 100
  gap 40000
  begin raw_codes
    name KEY_A
      9000 4500 560 560 560
  end raw_codes
end remote
)",
                                            "raw.conf");
    ASSERT_EQ(raw.codes.size(), 1u);
    EXPECT_EQ(raw.codes[0].recordBlock()[0], carrierByteForHz(38000));
    EXPECT_EQ(raw.codes[0].recordBlock()[1], 0xFE); // 9000 us: 225 units and 2, as a long run
    EXPECT_TRUE(looksLikeLircRemote(" BEGIN  Remote \r\n"));
    EXPECT_FALSE(looksLikeLircRemote("begin remotes\nPOWER: 0000 006D"));

    for (const char* bad : {"begin remote\n  name X\n  bits banana\n", "begin remote\n"}) {
        const ImportResult result = readLircRemote(bad, "bad.conf");
        EXPECT_TRUE(result.codes.empty()) << bad;
        EXPECT_TRUE(result.notes.empty()) << bad;
        ASSERT_TRUE(result.fileError) << bad;
        EXPECT_EQ(*result.fileError, "LIRC could not read this file as a remote");
    }
}

LibraryRecord blockRecord(const SignalBlock& block)
{
    LibraryRecord record{};
    std::copy(block.begin(), block.end(), record.begin());
    return record;
}

// Forty corpus codes in rows 0..39, named "code ROW" (exported as "code_ROW").
struct CorpusLibrary {
    std::unique_ptr<CodeLibrary> library = std::make_unique<CodeLibrary>();
    NameList names;
    std::size_t rows = 0;

    CorpusLibrary()
    {
        std::vector<SignalBlock> blocks;
        for (const test::CorpusCode& code : test::readCorpus()) {
            const auto block = convertPronto(code.pronto);
            if (block && blocks.size() < 40 && holdsCode(blockRecord(*block)))
                blocks.push_back(*block);
        }
        for (const SignalBlock& block : blocks) {
            putBlock(*library, rows, block);
            names[rows] = "code " + std::to_string(rows);
            ++rows;
        }
    }

    // What the record means as pulses and spaces, from its first pulse on.
    std::vector<Stretch> runs(std::size_t row) const
    {
        std::vector<Stretch> runs = blockRuns(std::span(library->records[row]).first(kNameOffset));
        while (!runs.empty() && !runs.front().mark)
            runs.erase(runs.begin());
        return runs;
    }
};

TEST(LircRemote, exportIsSentByIrsimsendAsTheBlocksMeanIt_everyDurationOfEveryCode)
{
    // One carrier for all, so that one remote holds the codes in row order (irsimsend sends
    // the remotes of a file in an order of its own; the carrier plays no part in the durations).
    const CorpusLibrary corpus;
    for (std::size_t row = 0; row < corpus.rows; ++row)
        corpus.library->records[row][0] = corpus.library->records[0][0];
    test::TempDir dir;
    // Every space ends a "code" of irsimsend's: put together, they are all it sent, in order.
    std::vector<std::uint32_t> sent;
    for (const auto& part :
         test::irsimsend(dir, writeLircRemote(libraryCodes(*corpus.library, corpus.names)).text, 1))
        sent.insert(sent.end(), part.begin(), part.end());

    std::size_t at = 0;
    for (std::size_t row = 0; row < corpus.rows; ++row) {
        std::vector<Stretch> want = corpus.runs(row);
        // The last space is the silence after the code: the remote's gap, at least as long.
        std::uint32_t silence = 0;
        if (!want.empty() && !want.back().mark) {
            silence = want.back().micros;
            want.pop_back();
        }
        std::vector<Stretch> got;
        for (std::size_t i = 0; i < want.size() && at < sent.size(); ++i, ++at)
            got.push_back({i % 2 == 0, sent[at]});
        EXPECT_EQ(got, want) << corpus.names[row];
        ASSERT_LT(at, sent.size()) << corpus.names[row] << ": no silence after it";
        EXPECT_GE(sent[at], std::max<std::uint32_t>(silence, 1)) << corpus.names[row];
        ++at;
    }
    EXPECT_EQ(at, sent.size()); // nothing more was sent
}

TEST(LircRemote, exportReadsBackThroughLircToTheSameDurations)
{
    const CorpusLibrary corpus;
    const std::string text = writeLircRemote(libraryCodes(*corpus.library, corpus.names)).text;
    const ImportResult back = readLircRemote(text, "export.conf");
    EXPECT_FALSE(back.fileError);
    EXPECT_TRUE(back.notes.empty() || back.notes[0].reason.find("too long") != std::string::npos);

    // LIRC's parser keeps the remotes in an order of its own: each code is found by its name.
    ASSERT_EQ(back.codes.size(), corpus.rows);
    for (const NamedSignal& code : back.codes) {
        ASSERT_EQ(code.name.rfind("code_", 0), 0u) << code.name;
        const std::size_t row = std::stoul(code.name.substr(5));
        ASSERT_LT(row, corpus.rows);
        std::vector<Stretch> want = corpus.runs(row);
        std::vector<Stretch> got = blockRuns(code.recordBlock());
        // The last space is the remote's gap.
        if (!want.empty() && !want.back().mark)
            want.pop_back();
        if (!got.empty() && !got.back().mark)
            got.pop_back();
        EXPECT_EQ(got, want) << code.name;
        EXPECT_EQ(code.recordBlock()[0], corpus.library->records[row][0]) << code.name;
    }
}

// The remote takes the name it is given; a name used twice in one remote and a record LIRC
// cannot send are noted, and LIRC reads the remote back under that name.
TEST(LircRemote, exportTakesARemoteNameAndNotesWhatLircCannotTellApart)
{
    auto library = std::make_unique<CodeLibrary>();
    NameList names;
    const SignalBlock block = *convertPronto("0000 006D 0002 0000 0060 0020 0010 0100");
    for (std::size_t row : {1u, 2u, 5u, 9u})
        putBlock(*library, row, block);
    names[1] = "POWER";
    names[2] = "MUTE";
    names[5] = "POWER";
    names[9] = "POWER";
    library->records[7][0] = 0x78;
    library->records[7][1] = 0x40; // a space alone: nothing LIRC can send

    const ExportResult exported =
        writeLircRemote(libraryCodes(*library, names), {.remoteName = "living room"});
    EXPECT_EQ(exported.notes,
              (std::vector<std::string>{
                  "row 7: no pulse to send; left out",
                  "row 5: the name POWER is also row 1's in remote living_room; LIRC sends the "
                  "first of them",
                  "row 9: the name POWER is also row 1's in remote living_room; LIRC sends the "
                  "first of them"}));
    EXPECT_NE(exported.text.find("\n  name  living_room\n"), std::string::npos);
    const ImportResult back = readLircRemote(exported.text, "export.conf");
    ASSERT_EQ(back.codes.size(), 4u);
    EXPECT_EQ(back.codes[0].name, "POWER");

    EXPECT_NE(writeLircRemote(libraryCodes(*library, names), {.remoteName = " "})
                  .text.find("name  tavrel\n"),
              std::string::npos);
}

// A file of very many codes is written in time that grows with its size: the names are
// compared by sorting them, not each with every other.
TEST(LircRemote, exportOfVeryManyCodesFindsSharedNamesInBoundedTime)
{
#ifdef TAVREL_SANITIZED
    constexpr auto kBound = std::chrono::seconds(10);
#else
    constexpr auto kBound = std::chrono::seconds(2);
#endif
    constexpr std::size_t kCodes = 100000;
    const SignalBlock block = *convertPronto("0000 006D 0002 0000 0060 0020 0010 0100");
    std::vector<ExportCode> codes(kCodes);
    for (std::size_t i = 0; i < kCodes; ++i) {
        codes[i].signal = blockSignal(block);
        codes[i].name = i == kCodes - 1 ? "k7" : "k" + std::to_string(i); // the last as the 8th
        codes[i].number = i + 1;
        codes[i].label = "code " + std::to_string(i + 1);
    }
    const auto start = std::chrono::steady_clock::now();
    const ExportResult exported = writeLircRemote(codes);
    EXPECT_LT(std::chrono::steady_clock::now() - start, kBound);
    EXPECT_EQ(exported.notes, (std::vector<std::string>{
                                  "code 100000: the name k7 is also code 8's in remote tavrel; "
                                  "LIRC sends the first of them"}));
}

} // namespace
} // namespace tavrel
