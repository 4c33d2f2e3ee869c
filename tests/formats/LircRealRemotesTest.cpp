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
                Durations got = code.signal.intro;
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

} // namespace
} // namespace tavrel
