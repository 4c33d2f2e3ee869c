// Real remotes of LIRC's public database (tests/data/lirc/SOURCES.md): each imported code is
// what LIRC's own irsimsend sends for that code, and what the decoder reads in it follows
// from the file's numbers by the protocol's definition.
#include "Irsimsend.h"
#include "TempDir.h"
#include "formats/Lirc.h"
#include "protocols/Decode.h"
#include "signal/Durations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace tavrel {
namespace {

std::string dataFile(const std::string& name)
{
    std::ifstream in(std::string(TAVREL_TEST_DATA "/lirc/") + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A remote of a file, and the lines of its codes.
struct Remote {
    std::vector<std::string> lines;
    std::vector<std::size_t> codeLines; // into `lines`
    int minRepeat = 0;

    // The remote with only its code `k`: irsimsend flips a toggle bit from one code to the
    // next, so each code is sent alone, as a first press.
    std::string alone(std::size_t k) const
    {
        std::string text;
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (std::find(codeLines.begin(), codeLines.end(), i) == codeLines.end() ||
                i == codeLines[k])
                text += lines[i] + "\n";
        return text;
    }
};

std::vector<Remote> remotesOf(const std::string& text)
{
    std::vector<Remote> remotes;
    std::istringstream in(text);
    std::string line;
    bool inRemote = false;
    bool inCodes = false;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string first;
        std::string second;
        words >> first >> second;
        if (first == "begin" && second == "remote") {
            remotes.emplace_back();
            inRemote = true;
        }
        if (!inRemote)
            continue;
        Remote& remote = remotes.back();
        if (first == "begin" && second == "codes")
            inCodes = true;
        else if (first == "end" && second == "codes")
            inCodes = false;
        else if (inCodes && !first.empty() && first[0] != '#')
            remote.codeLines.push_back(remote.lines.size());
        else if (first == "min_repeat")
            remote.minRepeat = std::stoi(second);
        remote.lines.push_back(line);
        if (first == "end" && second == "remote")
            inRemote = false;
    }
    return remotes;
}

struct RealRemote {
    std::string file;
    std::size_t codes;
    bool noGap = false; // `gap 16777215`: each code ends with its last pulse
};

// Each code of each remote as lircd sends a first press of it (the code and its min_repeat
// repeats), every duration as irsimsend sends it, the code and its repeats alike.
TEST(LircRealRemotes, eachCodeIsWhatIrsimsendSendsForItsFirstPress)
{
    if (!test::haveIrsimsend())
        GTEST_FAIL() << "irsimsend (Debian's package lirc) is missing";
    test::TempDir dir;
    const RealRemote cases[] = {
        // toggle_bit 3 in a 12-bit remote; the second remote's codes have none.
        {"jvc-RM-V717U.lircd.conf", 23},
        // RC5 remotes with toggle_bit 2 and repeat_bit 2, LIRC's older names for the bit.
        {"philips-RC4330_01H-excerpt.lircd.conf", 4},
        {"philips-RD5862-excerpt.lircd.conf", 5},
        {"sony-RM-AV2100T-excerpt.lircd.conf", 6},
        // 48 bits and two repeats, several with gaps under 10 ms, which LIRC strings onto the
        // code in a buffer that such a press overflows.
        {"denon-RC-1163-excerpt.lircd.conf", 8},
        {"streamzap-PC_Remote-excerpt.lircd.conf", 5, true},
    };
    for (const RealRemote& c : cases) {
        const std::string text = dataFile(c.file);
        const ImportResult result = readLircRemote(text, c.file);
        ASSERT_FALSE(result.fileError) << c.file << ": " << *result.fileError;
        ASSERT_EQ(result.codes.size(), c.codes) << c.file;
        std::size_t at = 0;
        for (const Remote& remote : remotesOf(text)) {
            for (std::size_t k = 0; k < remote.codeLines.size(); ++k, ++at) {
                ASSERT_LT(at, result.codes.size()) << c.file;
                const NamedSignal& code = result.codes[at];
                const std::string what = c.file + ", " + code.name;
                std::vector<std::uint32_t> sent =
                    test::irsimsendAll(dir, remote.alone(k), remote.minRepeat + 1);
                if (c.noGap) {
                    ASSERT_FALSE(sent.empty()) << what;
                    EXPECT_EQ(sent.back(), 16777215u) << what;
                    sent.pop_back();
                }
                Durations got = code.signal.press(1); // the code and its min_repeat repeats
                if (c.noGap) {
                    ASSERT_FALSE(got.empty()) << what;
                    EXPECT_EQ(got.back(), 0u) << what << ": the code ends with its last pulse";
                    got.pop_back();
                }
                ASSERT_EQ(got.size(), sent.size()) << what;
                for (std::size_t i = 0; i < got.size(); ++i)
                    if (got[i] != sent[i]) {
                        ADD_FAILURE() << what << ", duration " << i << ": " << got[i]
                                      << " us, irsimsend " << sent[i] << " us";
                        break;
                    }
            }
        }
        EXPECT_EQ(at, c.codes) << c.file;
    }
}

// A real RC5 remote (plead 1039 us, half bits of 877 us pulses and 901 us spaces) written
// back as a protocol remote with its own plead and half bits: each code, as read and as a
// library record holds it, is sent by irsimsend within 40 us of every duration, its first
// pulse (the plead) included.
TEST(LircRealRemotes, anRc5RemoteIsWrittenWithItsPlead_everyDurationWithin40us)
{
    test::TempDir dir;
    const ImportResult read =
        readLircRemote(dataFile("apple-CD-excerpt.lircd.conf"), "apple-CD.lircd.conf");
    ASSERT_EQ(read.codes.size(), 5u);
    std::vector<SignalBlock> records;
    for (const NamedSignal& code : read.codes)
        records.push_back(code.recordBlock());
    for (const bool fromRecords : {false, true}) {
        const std::string what = fromRecords ? "from a library" : "as read";
        std::vector<ExportCode> codes;
        for (std::size_t k = 0; k < read.codes.size(); ++k) {
            const std::span<const std::uint8_t> record = std::span(records[k]).first(kNameOffset);
            codes.push_back({fromRecords ? blockSignal(record) : read.codes[k].signal,
                             read.codes[k].name, k, "code " + std::to_string(k),
                             fromRecords ? record : std::span<const std::uint8_t>()});
        }
        const ExportResult exported = writeLircRemote(codes);
        EXPECT_NE(exported.text.find("flags RC5"), std::string::npos) << what << exported.text;
        const std::vector<Remote> remotes = remotesOf(exported.text);
        ASSERT_EQ(remotes.size(), 1u) << what << exported.text;
        ASSERT_EQ(remotes[0].codeLines.size(), codes.size()) << what;
        std::uint32_t plead = 0;
        for (const std::string& line : remotes[0].lines) {
            std::istringstream words(line);
            std::string key;
            words >> key;
            if (key == "plead")
                words >> plead;
        }
        EXPECT_NEAR(plead, 1039, 40) << what;
        for (std::size_t k = 0; k < codes.size(); ++k) {
            const Durations want = sentDurations(codes[k].signal);
            const std::vector<std::uint32_t> sent = test::irsimsendAll(dir, remotes[0].alone(k));
            ASSERT_EQ(sent.size(), want.size()) << what << ", " << codes[k].name;
            for (std::size_t i = 0; i + 1 < sent.size(); ++i) // the gap is the remote's
                EXPECT_NEAR(sent[i], want[i], kUnitMicros)
                    << what << ", " << codes[k].name << ", duration " << i;
        }
    }
}

// An MCE remote as LIRC's RC6 (a real one, its pulses 496 us and its spaces 401 us, as a
// receiver lengthens one and shortens the other, and LIRC sends them several times over for a
// longer run): each code decodes to what its number is by the protocol's definition, MCE
// being RC6-6-32 with OEM 128, its 16 bits T:1, D:7, F:8. LIRC's RC6 bits are the sent bits
// inverted: pre_data 0x37FF0 (21 bits) is the start bit 1, mode 6, the trailer 0, OEM 128 and
// S 15. lircd sets the toggle bit (toggle_bit_mask 0x8000) of a first press: T 0 sent.
TEST(LircRealRemotes, mceCodesOfAnRc6RemoteDecodeToTheirNumbers)
{
    const std::string text = dataFile("fujitsu_siemens-RC811-excerpt.lircd.conf");
    const ImportResult result = readLircRemote(text, "RC811.conf");
    ASSERT_FALSE(result.fileError);
    const std::vector<Remote> remotes = remotesOf(text);
    ASSERT_EQ(remotes.size(), 1u);
    ASSERT_EQ(result.codes.size(), remotes[0].codeLines.size());
    ASSERT_EQ(result.codes.size(), 6u);
    for (std::size_t k = 0; k < result.codes.size(); ++k) {
        std::istringstream line(remotes[0].lines[remotes[0].codeLines[k]]);
        std::string name;
        std::string number;
        line >> name >> number;
        const std::uint32_t sent = ~static_cast<std::uint32_t>(std::stoul(number, nullptr, 16));
        const Decode want{"MCE",
                          {{"D", (sent >> 8) & 0x7Fu}, {"S", 15}, {"F", sent & 0xFFu}, {"T", 0}}};
        EXPECT_EQ(result.codes[k].name, name);
        // As read, and as a library record holds it (each duration rounded up to 40 us).
        for (const std::vector<Decode>& got :
             {decodeSignal(result.codes[k].signal), decodeBlock(result.codes[k].recordBlock())}) {
            ASSERT_EQ(got.size(), 1u) << name;
            EXPECT_EQ(got[0], want) << name << ": " << got[0].text();
        }
    }
}

} // namespace
} // namespace tavrel
