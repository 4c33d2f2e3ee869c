// The LIRC export's protocol remotes. The codes are made by LIRC's irsimsend from remotes of
// each protocol's published timing (a key sent once and, where the protocol repeats, held for
// its repeats), or taken from a real Pronto code. Their compact export must name the numbers
// the protocols' definitions give, and LIRC must send it back as the blocks hold it: read
// through liblirc and sent by irsimsend, every duration of every code within 40 us (one unit
// of a block, which rounds each duration up to 40 us) of the block's.
#include "Irsimsend.h"
#include "TempDir.h"
#include "TestCodes.h"
#include "formats/Lirc.h"
#include "signal/Durations.h"
#include "signal/ProntoConverter.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <sstream>

namespace tavrel {
namespace {

// A bit field of a protocol's definition: `width` bits of `value`, least significant first
// where `lsb`.
struct Field {
    std::uint64_t value;
    int width;
    bool lsb;
};

// LIRC's number for the fields as sent: the first bit sent highest.
std::uint64_t number(std::initializer_list<Field> fields)
{
    std::uint64_t out = 0;
    for (const Field& field : fields)
        for (int i = 0; i < field.width; ++i) {
            const int bit = field.lsb ? i : field.width - 1 - i;
            out = out << 1 | ((field.value >> bit) & 1u);
        }
    return out;
}

std::uint64_t nec(std::uint64_t d, std::uint64_t s, std::uint64_t f)
{
    return number({{d, 8, true}, {s, 8, true}, {f, 8, true}, {~f & 0xFF, 8, true}});
}

std::uint64_t rc5(std::uint64_t d, std::uint64_t f, std::uint64_t t)
{
    return number({{~f >> 6 & 1, 1, false}, {t, 1, false}, {d, 5, false}, {f, 6, false}});
}

// A remote of the protocol's timing with the given numbers, as irsimsend takes it.
std::string remote(const std::string& timing, int bits, std::uint32_t hz,
                   const std::vector<std::uint64_t>& codes, std::uint64_t invert = 0)
{
    std::ostringstream text;
    text << "begin remote\n  name SOURCE\n  bits " << bits << "\n"
         << timing << "  frequency " << hz << "\n  begin codes\n"
         << std::hex;
    for (std::size_t k = 0; k < codes.size(); ++k)
        text << "    K" << k << " 0x" << (codes[k] ^ invert) << "\n";
    text << "  end codes\nend remote\n";
    return text.str();
}

const std::string kNec = "  flags SPACE_ENC|CONST_LENGTH\n  header 9024 4512\n  one 564 1692\n"
                         "  zero 564 564\n  ptrail 564\n  repeat 9024 2256\n  gap 108000\n";
const std::string kNecx = "  flags SPACE_ENC|CONST_LENGTH|REPEAT_HEADER\n  header 4512 4512\n"
                          "  one 564 1692\n  zero 564 564\n  ptrail 564\n  repeat 564 1692\n"
                          "  gap 108000\n";
const std::string kSony = "  flags SPACE_ENC|CONST_LENGTH\n  header 2400 600\n  one 1200 600\n"
                          "  zero 600 600\n  gap 45000\n";
const std::string kJvc = "  flags SPACE_ENC|NO_HEAD_REP\n  header 8400 4200\n  one 525 1575\n"
                         "  zero 525 525\n  ptrail 525\n  gap 23625\n";
const std::string kRc5 = "  flags RC5|CONST_LENGTH\n  one 889 889\n  zero 889 889\n  plead 889\n"
                         "  gap 113792\n";
const std::string kRc6 = "  flags RC6|CONST_LENGTH\n  header 2664 888\n  one 444 444\n"
                         "  zero 444 444\n  rc6_mask 0x10000\n  gap 107000\n";

// The durations from a block's first pulse on.
std::vector<Stretch> durations(std::span<const std::uint8_t> block)
{
    std::vector<Stretch> runs = blockRuns(block);
    while (!runs.empty() && !runs.front().mark)
        runs.erase(runs.begin());
    return runs;
}

void expectWithinAUnit(const std::vector<Stretch>& got, const std::vector<Stretch>& want,
                       const std::string& what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].mark, want[i].mark) << what << ", duration " << i;
        EXPECT_LE(got[i].micros, want[i].micros + kUnitMicros) << what << ", duration " << i;
        EXPECT_LE(want[i].micros, got[i].micros + kUnitMicros) << what << ", duration " << i;
    }
}

// The text with every run of blanks made one blank, so the test reads lines, not columns.
std::string squeezed(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        const bool blank = c == ' ' || c == '\t';
        if (!blank || (!out.empty() && out.back() != ' ' && out.back() != '\n'))
            out += blank ? ' ' : c;
    }
    return out;
}

struct Blocks {
    std::vector<SignalBlock> blocks;
    std::vector<ExportCode> codes() const
    {
        std::vector<ExportCode> out;
        for (std::size_t k = 0; k < blocks.size(); ++k)
            out.push_back({blockSignal(std::span(blocks[k]).first(kNameOffset)),
                           "KEY_" + std::to_string(k), k, "code " + std::to_string(k),
                           std::span(blocks[k]).first(kNameOffset)});
        return out;
    }
};

// Each code of `conf` as irsimsend sends a press of `presses` sends (the code and its
// repeats), encoded as a library record holds it.
Blocks sentBlocks(const test::TempDir& dir, const std::string& conf, std::uint32_t hz, int presses)
{
    Blocks out;
    const auto frames = test::irsimsend(dir, conf, 6000, presses);
    for (std::size_t at = 0; at + static_cast<std::size_t>(presses) <= frames.size();
         at += static_cast<std::size_t>(presses)) {
        std::vector<std::uint32_t> press;
        for (int k = 0; k < presses; ++k)
            press.insert(press.end(), frames[at + static_cast<std::size_t>(k)].begin(),
                         frames[at + static_cast<std::size_t>(k)].end());
        out.blocks.push_back(
            encodeBlock(carrierByteForHz(hz), test::pairsOf(press), Destination::Record).block);
    }
    return out;
}

struct Case {
    std::string what;
    Blocks made;
    int presses;                    // the code and its repeats, in each block
    std::vector<std::string> lines; // what the export writes, blanks squeezed
};

TEST(LircCompact, eachProtocolIsWrittenAsItsRemote_andLircSendsItBackAsTheBlocksHoldIt)
{
    test::TempDir dir;
    auto sent = [&](const std::string& timing, int bits, std::uint32_t hz, int presses,
                    const std::vector<std::uint64_t>& codes, std::uint64_t invert = 0) {
        return sentBlocks(dir, remote(timing, bits, hz, codes, invert), hz, presses);
    };
    Blocks pronto;
    pronto.blocks.push_back(*convertPronto(test::kNecCode));
    std::vector<std::uint64_t> hundredKeys;
    for (std::uint32_t f = 0; f < 100; ++f)
        hundredKeys.push_back(nec(4, 251, f));
    const std::vector<Case> cases = {
        // More keys than LIRC is given at once when the remote is checked.
        {"NEC1, a hundred keys of one device",
         sent(kNec, 32, 38400, 2, hundredKeys),
         2,
         {"pre_data 0x20DF\n", "KEY_0 0x00FF\n", "KEY_99 0xC639\n"}},
        {"NEC1, a key and its ditto",
         sent(kNec, 32, 38400, 2, {nec(4, 251, 8), nec(4, 251, 2)}),
         2,
         {"flags SPACE_ENC", "pre_data_bits 16\n", "pre_data 0x20DF\n", "bits 16\n",
          "min_repeat 1\n", "KEY_0 0x10EF\n", "KEY_1 0x40BF\n", "repeat "}},
        {"NEC1 from a real Pronto code", pronto, 2, {"pre_data 0x20DF\n", "KEY_0 0x40BF\n"}},
        {"NECx1 (Samsung), a key and its ditto",
         sent(kNecx, 32, 38400, 2, {nec(7, 7, 2), nec(7, 7, 7)}),
         2,
         {"|REPEAT_HEADER", "pre_data 0xE0E0\n", "KEY_0 0x40BF\n", "KEY_1 0xE01F\n"}},
        {"Sony12, three frames",
         sent(kSony, 12, 40000, 3,
              {number({{21, 7, true}, {1, 5, true}}), number({{18, 7, true}, {1, 5, true}})}),
         3,
         {"bits 7\n", "post_data_bits 5\n", "post_data 0x10\n", "min_repeat 2\n", "KEY_0 0x54\n",
          "KEY_1 0x24\n"}},
        {"Sony15",
         sent(kSony, 15, 40000, 3,
              {number({{61, 7, true}, {151, 8, true}}), number({{62, 7, true}, {151, 8, true}})}),
         3,
         {"post_data_bits 8\n", "post_data 0xE9\n", "KEY_0 0x5E\n"}},
        {"Sony20",
         sent(kSony, 20, 40000, 3,
              {number({{46, 7, true}, {26, 5, true}, {226, 8, true}}),
               number({{47, 7, true}, {26, 5, true}, {226, 8, true}})}),
         3,
         {"post_data_bits 13\n", "post_data 0x0B47\n", "KEY_0 0x3A\n", "KEY_1 0x7A\n"}},
        {"JVC, a key and a repeat without its lead-in",
         sent(kJvc, 16, 38000, 2,
              {number({{3, 8, true}, {23, 8, true}}), number({{3, 8, true}, {24, 8, true}})}),
         2,
         {"|NO_HEAD_REP", "pre_data_bits 8\n", "pre_data 0xC0\n", "KEY_0 0xE8\n"}},
        // lircd flips the toggle bit before each press, the first one included: codes that
        // all have T 1 are each what it sends first, and it may toggle them.
        {"RC5, every T 1: LIRC toggles it",
         sent(kRc5, 13, 36000, 1, {rc5(0, 12, 1), rc5(0, 1, 1), rc5(0, 80, 1)}),
         1,
         {"flags RC5", "bits 13\n", "plead ", "toggle_bit_mask 0x800\n", "KEY_0 0x180C\n",
          "KEY_1 0x1801\n", "KEY_2 0x0810\n"}},
        {"RC5, every T 0: each keeps its T",
         sent(kRc5, 13, 36000, 1, {rc5(0, 12, 0), rc5(0, 1, 0)}),
         1,
         {"toggle_bit_mask 0x0\n", "KEY_0 0x100C\n", "KEY_1 0x1001\n"}},
        {"RC5 with T 1 in a code: each keeps its T",
         sent(kRc5, 13, 36000, 2, {rc5(0, 12, 1), rc5(0, 1, 0)}),
         2,
         {"toggle_bit_mask 0x0\n", "KEY_0 0x180C\n", "KEY_1 0x1001\n", "min_repeat 1\n"}},
        // LIRC's RC6 remotes write each bit inverted.
        {"RC6",
         sent(
             kRc6, 21, 36000, 1,
             {number({{1, 1, false}, {0, 3, false}, {0, 1, false}, {4, 8, false}, {12, 8, false}}),
              number({{1, 1, false}, {0, 3, false}, {0, 1, false}, {4, 8, false}, {13, 8, false}})},
             0x1FFFFF),
         1,
         {"flags RC6", "rc6_mask 0x10000\n", "bits 21\n", "KEY_0 0x0FFBF3\n", "KEY_1 0x0FFBF2\n"}},
    };

    for (const Case& c : cases) {
        ASSERT_FALSE(c.made.blocks.empty()) << c.what;
        const std::vector<ExportCode> codes = c.made.codes();
        const ExportResult exported = writeLircRemote(codes);
        EXPECT_TRUE(exported.notes.empty()) << c.what;
        const std::string text = squeezed(exported.text);
        EXPECT_EQ(text.find("RAW_CODES"), std::string::npos) << c.what << "\n" << text;
        for (const std::string& line : c.lines)
            EXPECT_NE(text.find(line), std::string::npos) << c.what << ": " << line << "\n" << text;

        // Read through liblirc: a press of each key, its repeats included.
        const ImportResult back = readLircRemote(exported.text, "compact.conf");
        ASSERT_FALSE(back.fileError) << c.what;
        EXPECT_TRUE(back.notes.empty()) << c.what;
        ASSERT_EQ(back.codes.size(), codes.size()) << c.what;
        for (std::size_t k = 0; k < codes.size(); ++k) {
            EXPECT_EQ(back.codes[k].name, codes[k].name) << c.what;
            EXPECT_EQ(back.codes[k].recordBlock()[0], c.made.blocks[k][0]) << c.what;
            expectWithinAUnit(durations(back.codes[k].recordBlock()), durations(c.made.blocks[k]),
                              c.what + ", " + codes[k].name + " read back");
        }

        // Sent by irsimsend: the first key held for the code and its repeats, each duration
        // as LIRC sends it, not rounded.
        const auto frames = test::irsimsend(dir, exported.text, 6000, c.presses);
        ASSERT_GE(frames.size(), static_cast<std::size_t>(c.presses)) << c.what;
        std::vector<Stretch> press;
        for (int k = 0; k < c.presses; ++k)
            for (const std::uint32_t micros : frames[static_cast<std::size_t>(k)])
                press.push_back({press.size() % 2 == 0, micros});
        expectWithinAUnit(press, durations(c.made.blocks[0]), c.what + ", sent by irsimsend");
    }
}

// Codes that are one signal under names of their own (the keys of a list written out twice)
// are laid out and read back once each, and every one is written with its own name and its
// signal's number: LIRC reads the whole remote back to each code's durations.
TEST(LircCompact, codesThatAreOneSignalEachGetItsNumber_andLircSendsEveryOneAsItWas)
{
    test::TempDir dir;
    std::vector<std::uint64_t> keys;
    for (std::uint32_t f = 0; f < 40; ++f)
        keys.push_back(nec(4, 251, f * 5));
    const Blocks made = sentBlocks(dir, remote(kNec, 32, 38400, keys), 38400, 2);
    ASSERT_EQ(made.blocks.size(), keys.size());
    const std::vector<ExportCode> one = made.codes();
    std::vector<ExportCode> codes;
    for (int copy = 0; copy < 3; ++copy)
        for (std::size_t k = 0; k < one.size(); ++k) {
            ExportCode code = one[(k * 7 + static_cast<std::size_t>(copy)) % one.size()];
            code.name = "C" + std::to_string(copy) + "_" + code.name;
            code.number = codes.size();
            codes.push_back(code);
        }
    const ExportResult exported = writeLircRemote(codes);
    EXPECT_TRUE(exported.notes.empty());
    const std::string text = squeezed(exported.text);
    ASSERT_EQ(text.find("RAW_CODES"), std::string::npos) << text;
    for (const ExportCode& code : codes) {
        const std::size_t k = static_cast<std::size_t>(std::stoul(code.name.substr(7)));
        char line[64];
        std::snprintf(line, sizeof line, "%s 0x%04llX\n", code.name.c_str(),
                      static_cast<unsigned long long>(keys[k] & 0xFFFF));
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
    const ImportResult back = readLircRemote(exported.text, "compact.conf");
    ASSERT_EQ(back.codes.size(), codes.size());
    for (std::size_t i = 0; i < codes.size(); ++i) {
        EXPECT_EQ(back.codes[i].name, codes[i].name);
        expectWithinAUnit(durations(back.codes[i].recordBlock()), durations(codes[i].record),
                          codes[i].name + " read back");
    }
}

// Codes a protocol remote cannot stand for are written as raw codes, exactly as the blocks
// hold them: two protocols under one carrier, two devices of one protocol, a learned code
// whose durations no one timing sends within 40 us each; and every remote with --raw.
TEST(LircCompact, codesOfTwoProtocolsOrDevicesOrUnevenTimings_areRawCodes)
{
    test::TempDir dir;
    const Blocks oneNec = sentBlocks(dir, remote(kNec, 32, 38400, {nec(4, 251, 8)}), 38400, 2);
    Blocks sony = sentBlocks(dir, remote(kSony, 12, 40000, {number({{21, 7, true}, {1, 5, true}})}),
                             40000, 3);
    Blocks mixed = oneNec;
    mixed.blocks.push_back(sony.blocks[0]);
    mixed.blocks[1][0] = oneNec.blocks[0][0]; // one carrier, so one remote
    const Blocks devices =
        sentBlocks(dir, remote(kNec, 32, 38400, {nec(4, 251, 8), nec(5, 250, 8)}), 38400, 2);
    Blocks uneven = sentBlocks(dir, remote(kRc5, 13, 36000, {rc5(0, 12, 0)}), 36000, 1);
    ASSERT_EQ(uneven.blocks.size(), 1u);
    ASSERT_FALSE(isMark(uneven.blocks[0][2]));
    // 120 us shorter: no half bit sends both it and the others within 40 us.
    uneven.blocks[0][2] = static_cast<std::uint8_t>(uneven.blocks[0][2] - 3);
    // One of a hundred keys uneven, among the last that LIRC is given to check.
    std::vector<std::uint64_t> hundredKeys;
    for (std::uint32_t f = 0; f < 100; ++f)
        hundredKeys.push_back(nec(4, 251, f));
    Blocks unevenLate = sentBlocks(dir, remote(kNec, 32, 38400, hundredKeys), 38400, 2);
    ASSERT_EQ(unevenLate.blocks.size(), 100u);
    SignalBlock& late = unevenLate.blocks[90];
    std::size_t bitSpace = 5; // a space between two bits' pulses, after the lead-in
    while (bitSpace + 1 < late.size() &&
           !(isMark(late[bitSpace - 1]) && !isMark(late[bitSpace]) && isMark(late[bitSpace + 1])))
        ++bitSpace;
    ASSERT_LT(bitSpace + 1, late.size());
    late[bitSpace] = static_cast<std::uint8_t>(late[bitSpace] - 3); // 120 us shorter

    struct Raw {
        std::string what;
        const Blocks& made;
        ExportOptions options;
    };
    for (const Raw& c :
         {Raw{"two protocols", mixed, {}}, Raw{"two devices", devices, {}},
          Raw{"uneven half bits", uneven, {}}, Raw{"one uneven key of a hundred", unevenLate, {}},
          Raw{"--raw", oneNec, {.remoteName = "tavrel", .raw = true}}}) {
        const std::vector<ExportCode> codes = c.made.codes();
        const ExportResult exported = writeLircRemote(codes, c.options);
        EXPECT_NE(exported.text.find("flags RAW_CODES"), std::string::npos) << c.what;
        EXPECT_EQ(exported.text.find("begin codes"), std::string::npos) << c.what;
        const ImportResult back = readLircRemote(exported.text, "raw.conf");
        ASSERT_EQ(back.codes.size(), codes.size()) << c.what;
        for (std::size_t k = 0; k < codes.size(); ++k) {
            // Exact, but for the last space: a raw remote's gap is the longest of its codes'.
            std::vector<Stretch> got = durations(back.codes[k].recordBlock());
            std::vector<Stretch> want = durations(c.made.blocks[k]);
            ASSERT_FALSE(got.empty() || want.empty()) << c.what;
            EXPECT_GE(got.back().micros, want.back().micros) << c.what;
            got.pop_back();
            want.pop_back();
            EXPECT_EQ(got, want) << c.what;
        }
    }
}

} // namespace
} // namespace tavrel
