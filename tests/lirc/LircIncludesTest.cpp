// LIRC remote files as Tavrel reads them before LIRC does: includes resolved (only regular
// files, each once, bounded), and remotes, codes, bits, durations and repeats bounded, each
// with its note and within a time bound; and what LIRC then renders, stored for a library
// record: the first press of every key, the nearest carrier, cut at 223 bytes.
#include "lirc/LircIncludes.h"

#include "Irsimsend.h"
#include "TempDir.h"
#include "formats/FormatTesting.h"
#include "formats/Import.h"
#include "formats/Lirc.h"
#include "formats/Registry.h"
#include "lirc/LircLines.h"
#include "signal/Durations.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tavrel {
namespace {

// A raw remote with one code.
std::string rawRemote(const std::string& remote, const std::string& code,
                      const std::string& extra = "")
{
    return "begin remote\n  name " + remote + "\n  flags RAW_CODES\n  gap 40000\n" + extra +
           "  begin raw_codes\n    name " + code +
           "\n      900 450 560\n  end raw_codes\n"
           "end remote\n";
}

std::vector<std::string> namesOf(const ImportResult& result)
{
    std::vector<std::string> names;
    for (const NamedSignal& code : result.codes)
        names.push_back(code.name);
    return names;
}

std::vector<std::string> reasonsOf(const ImportResult& result)
{
    std::vector<std::string> reasons;
    for (const ImportNote& note : result.notes)
        reasons.push_back(note.reason);
    return reasons;
}

std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs `work` and says how long it took.
template <typename Work>
double secondsFor(Work&& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The time a bounded read may take: a second, ten under the sanitizers, which slow every
// step. A read that is not bounded takes minutes, so either limit tells it apart.
#ifdef TAVREL_SANITIZED
constexpr double kBoundedSeconds = 10.0;
#else
constexpr double kBoundedSeconds = 1.0;
#endif

class LircIncludes : public ::testing::Test {
protected:
    test::TempDir dir;

    std::string write(const std::string& name, const std::string& text)
    {
        const std::filesystem::path path = dir.path() / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
};

// Debian's own lircd.conf holds nothing but an include of a folder; read as LIRC reads it, it
// is the remotes of that folder.
TEST_F(LircIncludes, anIncludeOnlyFileReadsTheRemotesOfItsFolder)
{
    const std::string debian = readText(TAVREL_TEST_DATA "/lirc/debian-lircd.conf");
    const std::string sharp = readText(TAVREL_TEST_DATA "/lirc/sharp-GA840WJSA.lircd.conf");
    const std::string conf = write("etc/lircd.conf", debian);
    write("etc/lircd.conf.d/sharp.lircd.conf", sharp);
    write("etc/lircd.conf.d/README.conf.d", "not a remote\n"); // not matched by *.conf

    ASSERT_NE(sniffFormat(debian), nullptr);
    EXPECT_EQ(sniffFormat(debian)->id, "lirc");
    const ImportResult result = readCodesFile(conf);
    ASSERT_FALSE(result.fileError) << *result.fileError;
    EXPECT_TRUE(result.notes.empty()) << result.notes[0].reason;
    const ImportResult alone = readLircRemote(sharp, dir.file("sharp.conf"));
    ASSERT_EQ(result.codes.size(), 55u);
    ASSERT_EQ(alone.codes.size(), 55u);
    for (std::size_t k = 0; k < alone.codes.size(); ++k) {
        EXPECT_EQ(result.codes[k].name, alone.codes[k].name);
        EXPECT_EQ(result.codes[k].recordBlock(), alone.codes[k].recordBlock());
    }

    // With the folder empty there is nothing to read, and the error says why.
    std::filesystem::remove(dir.file("etc/lircd.conf.d/sharp.lircd.conf"));
    const ImportResult empty = readCodesFile(conf);
    ASSERT_TRUE(empty.fileError);
    EXPECT_EQ(*empty.fileError, "no codes found in any format Tavrel reads: include "
                                "\"lircd.conf.d/*.conf\": no such file");
}

// Each include that cannot or must not be read is a note on its line; the rest of the file is
// read, and the whole ends at once (a FIFO is never waited on, /dev/zero never read).
TEST_F(LircIncludes, whatIsNotIncludedIsANoteOnItsLine)
{
    ASSERT_EQ(::mkfifo(dir.file("fifo.conf").c_str(), 0600), 0);
    write("parts/b.conf", rawRemote("B", "KEY_B"));
    write("parts/a.conf", rawRemote("A", "KEY_A") + "include \"../leaf.conf\"\n");
    write("leaf.conf", rawRemote("LEAF", "KEY_LEAF"));
    write("x.conf", "include \"y.conf\"\n" + rawRemote("X", "KEY_X"));
    write("y.conf", "include \"x.conf\"\n" + rawRemote("Y", "KEY_Y"));
    const std::string d = dir.path().string();
    struct Case {
        std::string include;
        std::vector<std::string> codes; // after KEY_MAIN
        std::string note;               // on line 1; empty: none
    };
    const std::vector<Case> cases = {
        {"include \"/dev/zero\"", {}, "include \"/dev/zero\": not a regular file"},
        {"include \"fifo.conf\"", {}, "include \"" + d + "/fifo.conf\": not a regular file"},
        {"include \"missing.conf\"", {}, "include \"missing.conf\": no such file"},
        {"include \"parts\"", {}, "include \"" + d + "/parts\": Is a directory"},
        {"include remote.conf",
         {},
         "include remote.conf: the file name must be in double quotes "
         "or <>; not read"},
        {"include \"\"", {}, "include \"\": no file name; not read"},
        // A pattern as glob(3) expands it, in order, relative to the including file's folder;
        // the included file's own include relative to its folder.
        {"include \"parts/*.conf\"", {"KEY_A", "KEY_LEAF", "KEY_B"}, ""},
        {"INCLUDE <" + d + "/parts/b.conf>", {"KEY_B"}, ""},
        {"include \"parts/[b]*\"", {"KEY_B"}, ""},
        // Each file once: a second include of it, and a loop through two files.
        {"include \"leaf.conf\"\ninclude \"leaf.conf\"",
         {"KEY_LEAF"},
         "include \"" + d + "/leaf.conf\": already included; not read again"},
        {"include \"x.conf\"",
         {"KEY_Y", "KEY_X"},
         d + "/y.conf line 1: include \"" + d +
             "/x.conf\": includes itself (a loop); not read "
             "again"},
        // LIRC reads lines of at most 4095 bytes: the rest of a longer line is a line of its
        // own to LIRC, and an include there is found as LIRC would find it.
        {"#" + std::string(4094, 'x') + "include \"/dev/zero\"",
         {},
         "include \"/dev/zero\": not a regular file"},
    };
    for (const Case& c : cases) {
        const std::string main = write("main.conf", c.include + "\n" + rawRemote("M", "KEY_MAIN"));
        ImportResult result;
        const double seconds = secondsFor([&] { result = readCodesFile(main); });
        EXPECT_LT(seconds, kBoundedSeconds) << c.include;
        ASSERT_FALSE(result.fileError) << c.include << ": " << *result.fileError;
        std::vector<std::string> want = c.codes;
        want.push_back("KEY_MAIN");
        std::vector<std::string> got = namesOf(result);
        std::sort(want.begin(), want.end()); // LIRC orders remotes of a file as it likes
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, want) << c.include;
        if (c.note.empty()) {
            EXPECT_TRUE(result.notes.empty()) << c.include << ": " << result.notes[0].reason;
        } else {
            ASSERT_FALSE(result.notes.empty()) << c.include;
            EXPECT_EQ(result.notes.back().reason, c.note);
            EXPECT_EQ(result.notes.back().line, c.note.rfind(d + "/y.conf", 0) == 0         ? 0u
                                                : c.include.find('\n') != std::string::npos ? 2u
                                                : c.include.size() > 4095                   ? 2u
                                                                                            : 1u)
                << c.include;
        }
    }
}

// A file that includes itself three times is read once, not 3^n times.
TEST_F(LircIncludes, aFileThatIncludesItselfIsReadOnce)
{
    const std::string self = write("self.conf", "include \"self.conf\"\ninclude \"self.conf\"\n"
                                                "include \"./self.conf\"\n" +
                                                    rawRemote("S", "KEY_S"));
    const ImportResult result = readCodesFile(self);
    ASSERT_FALSE(result.fileError);
    EXPECT_EQ(namesOf(result), std::vector<std::string>{"KEY_S"});
    ASSERT_EQ(result.notes.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(result.notes[i].line, i + 1);
        EXPECT_EQ(result.notes[i].reason,
                  "include \"" + dir.path().string() + (i == 2 ? "/./" : "/") +
                      "self.conf\": includes itself (a loop); not read again");
    }
}

// The bounds of includes: nesting depth, the bytes of the included files together, and the
// include lines acted on. What LIRC is given holds no include line at all.
TEST_F(LircIncludes, nestingSizeAndCountAreBounded_andNoIncludeReachesLirc)
{
    for (int i = 0; i < 12; ++i)
        write("chain" + std::to_string(i) + ".conf",
              "include \"chain" + std::to_string(i + 1) + ".conf\"\n" +
                  rawRemote("C" + std::to_string(i), "KEY_" + std::to_string(i)));
    write("big.conf", std::string(3000, '#') + "\n");
    const std::string main = dir.file("main.conf");

    const ResolvedText deep = resolveLircIncludes("include \"chain0.conf\"\n", main);
    ASSERT_FALSE(deep.notes.empty());
    // The imported text includes chain0 .. chain9, ten files deep; chain9 may include no more.
    EXPECT_EQ(deep.notes.back().reason, dir.file("chain9.conf") + " line 1: include "
                                                                  "\"chain10.conf\": includes "
                                                                  "nested more than 10 deep; not "
                                                                  "read");
    EXPECT_EQ(deep.notes.size(), 1u);

    IncludeLimits small;
    small.totalBytes = 3100;
    const ResolvedText sized =
        resolveLircIncludes("include \"big.conf\"\ninclude \"chain11.conf\"\n", main, small);
    ASSERT_EQ(sized.notes.size(), 1u);
    EXPECT_EQ(sized.notes.back().reason,
              "include \"" + dir.file("chain11.conf") +
                  "\": the included files would pass 3100 bytes in all; not read");

    IncludeLimits few;
    few.includeLines = 2;
    const ResolvedText counted = resolveLircIncludes(
        "include \"a\"\ninclude \"b\"\ninclude \"c\"\ninclude \"d\"\n", main, few);
    EXPECT_EQ(counted.notes.back().line, 3u);
    EXPECT_EQ(counted.notes.back().reason, "more than 2 include lines; the rest are not read");

    for (const ResolvedText* resolved : {&deep, &sized, &counted}) {
        LircLines lines(resolved->text);
        LircLine line;
        while (lines.next(line))
            EXPECT_FALSE(!line.comment && line.is("include")) << line.raw;
    }
}

// A remote of 15 kHz, one of 5 MHz and one of 38 kHz: the carriers a block cannot hold are
// stored as the nearest it can, never wrapped round to another.
TEST(LircImport, carriersBeyondABlockAreHeldAtTheNearest)
{
    struct Case {
        std::uint32_t hz;
        std::uint8_t byte;
        std::string note;
    };
    const std::vector<Case> cases = {
        {14000, 255,
         "KEY: carrier 14000 Hz is beyond what a block holds (18000 to 4608000 "
         "Hz): stored as 18000 Hz"},
        {17000, 255,
         "KEY: carrier 17000 Hz is beyond what a block holds (18000 to 4608000 "
         "Hz): stored as 18000 Hz"},
        {5000000, 0,
         "KEY: carrier 5000000 Hz is beyond what a block holds (18000 to "
         "4608000 Hz): stored as 4608000 Hz"},
        {18000, 255, ""},
        {38000, 0x78, ""},
        {4608000, 0, ""},
    };
    for (const Case& c : cases) {
        const ImportResult result = test::placedInLibrary(readLircRemote(
            rawRemote("R", "KEY", "  frequency " + std::to_string(c.hz) + "\n"), "r.conf"));
        ASSERT_EQ(result.codes.size(), 1u) << c.hz;
        EXPECT_EQ(result.codes[0].recordBlock()[0], c.byte) << c.hz;
        EXPECT_EQ(reasonsOf(result),
                  c.note.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.note});
    }
}

// Numbers beyond what a code can be are refused before LIRC works with them, each with a note
// and within a second; the rest of the file is read.
TEST(LircImport, numbersBeyondACodeAreRefusedBeforeLircRendersThem)
{
    const std::string ok = rawRemote("OK", "KEY_OK");
    auto protocol = [](const std::string& lines) {
        return "begin remote\n  name P\n  flags SPACE_ENC\n  one 560 1690\n  zero 560 560\n" +
               lines + "  begin codes\n    KEY_P 0x1\n  end codes\nend remote\n";
    };
    struct Case {
        std::string what;
        std::string remote;
        std::string note;
    };
    const std::vector<Case> cases = {
        {"bits", protocol("  bits 2147483647\n  gap 40000\n"),
         "remote P: bits 2147483647 is beyond what a code can be (0 to 64); left out"},
        {"negative bits", protocol("  bits -1\n  gap 40000\n"),
         "remote P: bits -1 is beyond what a code can be (0 to 64); left out"},
        {"bits in all", protocol("  pre_data_bits 40\n  bits 32\n  gap 40000\n"),
         "remote P: pre_data_bits + bits + post_data_bits come to 72, more than the 64 bits of "
         "a code; left out"},
        {"a duration", protocol("  bits 8\n  header 9000 99999999\n  gap 40000\n"),
         "remote P: header 99999999 us is longer than a block can hold (1285200 us); left out"},
        {"a duration LIRC reads as negative", protocol("  bits 8\n  ptrail 4294967295\n  gap 1\n"),
         "remote P: ptrail -1 us is longer than a block can hold (1285200 us); left out"},
        {"the gap", protocol("  bits 8\n  gap 4000000000\n"),
         "remote P: gap 4000000000 us is longer than a block can hold (1285200 us); left out"},
        {"repeats", protocol("  bits 8\n  gap 100\n  min_repeat 2000000000\n"),
         "remote P: min_repeat 2000000000 is more repeats than a block has bytes (255); left "
         "out"},
        {"no codes", "begin remote\n  name E\n  flags RAW_CODES\n  gap 40000\nend remote\n",
         "remote E: holds no codes; left out"},
        {"a raw duration",
         "begin remote\n  name W\n  flags RAW_CODES\n  gap 40000\n  begin raw_codes\n"
         "    name KEY_W\n      900 4294967295 560\n  end raw_codes\nend remote\n",
         "KEY_W: a duration of 4294967295 us is longer than a block can hold (1285200 us); left "
         "out"},
    };
    for (const Case& c : cases) {
        ImportResult result;
        const double seconds =
            secondsFor([&] { result = readLircRemote(c.remote + ok, "n.conf"); });
        EXPECT_LT(seconds, kBoundedSeconds) << c.what;
        ASSERT_FALSE(result.fileError) << c.what << ": " << *result.fileError;
        EXPECT_EQ(namesOf(result), std::vector<std::string>{"KEY_OK"}) << c.what;
        EXPECT_EQ(reasonsOf(result), std::vector<std::string>{c.note}) << c.what;
    }
}

// Codes LIRC would render without end or for ages: repeats and the values of an XMP code
// strung together where nothing is sent. They end at once, as codes LIRC cannot render.
TEST(LircImport, codesThatWouldNeverEndInLircEndAtOnce)
{
    const std::string silentXmp = "begin remote\n  name X\n  bits 8\n  flags XMP\n  zero 0 0\n"
                                  "  one 0 0\n  gap 1\n  begin codes\n    KEY_X 0x11 0x22\n"
                                  "  end codes\nend remote\n";
    const std::string silentRepeats = "begin remote\n  name Y\n  bits 8\n  flags SPACE_ENC\n"
                                      "  zero 0 0\n  one 0 0\n  gap 1\n  min_repeat 255\n"
                                      "  begin codes\n    KEY_Y 0x11\n  end codes\nend remote\n";
    for (const std::string& remote : {silentXmp, silentRepeats}) {
        ImportResult result;
        const double seconds = secondsFor([&] { result = readLircRemote(remote, "x.conf"); });
        EXPECT_LT(seconds, kBoundedSeconds);
        ASSERT_TRUE(result.fileError);
        EXPECT_NE(result.fileError->find("LIRC could not render this code"), std::string::npos)
            << *result.fileError;
    }
}

// LIRC's parser slows with the square of the remotes in a file: 40,000 remotes are cut to the
// first 1024, and 100,000 codes to the first 4096, each within a second.
TEST(LircImport, manyRemotesAndCodesAreBoundedAndEndWithinASecond)
{
    std::string remotes;
    for (int i = 0; i < 40000; ++i)
        remotes += rawRemote("R" + std::to_string(i), "K" + std::to_string(i));
    std::string codes = "begin remote\n  name C\n  bits 16\n  flags SPACE_ENC\n  one 560 1690\n"
                        "  zero 560 560\n  gap 40000\n  begin codes\n";
    for (int i = 0; i < 100000; ++i)
        codes += "    K" + std::to_string(i) + " 0x" + std::to_string(i % 10000) + "\n";
    codes += "  end codes\nend remote\n";
    struct Case {
        const std::string& text;
        std::size_t codes;
        std::string note;
    };
    const std::vector<Case> cases = {
        {remotes, 1024, "only the first 1024 remotes are read; 38976 more are left out"},
        {codes, 4096, "only the first 4096 codes are read; 95904 more are left out"},
    };
    for (const Case& c : cases) {
        ImportResult result;
        const double seconds = secondsFor([&] { result = readLircRemote(c.text, "many.conf"); });
        EXPECT_LT(seconds, kBoundedSeconds) << c.note;
        EXPECT_EQ(result.codes.size(), c.codes);
        EXPECT_EQ(reasonsOf(result), std::vector<std::string>{c.note});
    }
}

// A toggle_mask remote: LIRC inverts the masked bits on every second send. Each key is stored
// as its first press, as irsimsend sends a remote holding that key alone: the code and its
// min_repeat 2 repeats, the first of them inverted.
TEST(LircImport, aToggleMaskRemoteStoresEveryCodeAsItsFirstPress)
{
    const std::string sharp = readText(TAVREL_TEST_DATA "/lirc/sharp-GA840WJSA.lircd.conf");
    const ImportResult result = readLircRemote(sharp, "sharp.conf");
    ASSERT_EQ(result.codes.size(), 55u);
    EXPECT_TRUE(result.notes.empty());

    const std::size_t codesAt = sharp.find("begin codes\n") + 12;
    const std::size_t codesEnd = sharp.find("\n     end codes");
    std::istringstream lines(sharp.substr(codesAt, codesEnd - codesAt));
    std::string line;
    test::TempDir dir;
    std::size_t k = 0;
    while (std::getline(lines, line) && k < 6) { // the first keys, both parities of the toggle
        if (line.find_first_not_of(' ') == std::string::npos)
            continue;
        const std::string alone =
            sharp.substr(0, codesAt) + line + "\n" + sharp.substr(codesEnd + 1);
        const auto sent = test::irsimsend(dir, alone, 20000, 3);
        ASSERT_EQ(sent.size(), 3u) << line;
        EXPECT_NE(sent[0], sent[1]) << line;
        EXPECT_EQ(sent[0], sent[2]) << line;
        std::vector<std::uint32_t> press;
        for (const auto& code : sent)
            press.insert(press.end(), code.begin(), code.end());
        const EncodedBlock want =
            encodeBlock(carrierByteForHz(38000), test::pairsOf(press), Destination::Record);
        EXPECT_EQ(result.codes[k].recordBlock(), want.block) << line;
        ++k;
    }
    EXPECT_EQ(k, 6u);
}

// A code of 229 durations needs 230 element bytes with its gap; a library record holds 223 of
// them, and the note says how many pairs were kept there.
TEST(LircImport, aCodeLongerThanARecordIsCutAt223BytesAndSaysSoExactly)
{
    std::string durations;
    for (int i = 0; i < 229; ++i)
        durations += i % 2 == 0 ? " 400" : " 800";
    const std::string remote = "begin remote\n  name L\n  flags RAW_CODES\n  gap 30000\n"
                               "  begin raw_codes\n    name KEY_LONG\n" +
                               durations + "\n  end raw_codes\nend remote\n";
    const ImportResult result = test::placedInLibrary(readLircRemote(remote, "long.conf"));
    ASSERT_EQ(result.codes.size(), 1u);
    EXPECT_EQ(
        reasonsOf(result),
        std::vector<std::string>{
            "KEY_LONG: too long for a library record (223 bytes), 111 of its 115 pairs kept"});
    const SignalBlock& block = result.codes[0].recordBlock();
    for (std::size_t i = 1; i <= 223; ++i)
        EXPECT_EQ(block[i], i % 2 == 1 ? 0x80 + 10 + 2 : 20 - 2) << i; // marks 400, spaces 800
    for (std::size_t i = 224; i < block.size(); ++i)
        EXPECT_EQ(block[i], 0) << i;
}

} // namespace
} // namespace tavrel
