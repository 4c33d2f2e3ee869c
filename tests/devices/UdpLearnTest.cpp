// Learning through LIRC's udp driver, fed as a receiver on UDP feeds it: real codes of the
// corpus come back as their blocks, and a learn ends on time, on cancel, and tells two
// presses apart.
#include "Corpus.h"
#include "LircDrivers.h"
#include "TestCodes.h"
#include "devices/Learn.h"
#include "signal/ProntoConverter.h"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

namespace tavrel {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class UdpLearn : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const std::string missing = test::missingLircDrivers(); !missing.empty())
            FAIL() << missing; // make test installs LIRC's plugins (tools/install-deps.sh)
        // The driver binds the port when it starts; another program may have taken a free
        // port in between, so a few are tried.
        for (int attempt = 0; attempt < 5 && !receiver_; ++attempt) {
            port_ = test::freeUdpPort();
            DeviceOpening opening = Device::open(
                test::request("udp", std::to_string(port_), {"clocktick:1"}), DeviceUse::Receive);
            receiver_ = std::move(opening.device);
            error_ = opening.error.text();
        }
        ASSERT_TRUE(receiver_) << error_;
    }

    LearnResult learn(const Durations& sent, LearnSettings settings = {})
    {
        test::sendUdp(port_, sent);
        return learnCode(*receiver_, settings, {});
    }

    int port_ = 0;
    std::unique_ptr<Device> receiver_;
    std::string error_;
};

// A block's elements as lengths in units, marks positive and spaces negative, long runs
// joined: what one duration became.
std::vector<int> elements(const SignalBlock& block)
{
    std::vector<int> out;
    bool runOn = false; // the byte before was a long run of the same kind
    for (std::size_t i = 1; i < block.size() && block[i] != 0; ++i) {
        const bool mark = (block[i] & 0x80) != 0;
        const int units = block[i] & 0x7F;
        const int value = mark ? units : -units;
        if (runOn && !out.empty() && (out.back() > 0) == mark)
            out.back() += value;
        else
            out.push_back(value);
        runOn = units == 126;
    }
    return out;
}

// The durations a learned Pronto code stands for, as Tavrel's converter reads it: each word
// times the whole-microsecond period of the carrier word.
Durations prontoDurations(const std::string& text, std::uint32_t& hz)
{
    std::vector<std::uint32_t> words;
    std::istringstream in(text);
    std::string word;
    while (in >> word)
        words.push_back(static_cast<std::uint32_t>(std::stoul(word, nullptr, 16)));
    hz = 4145146 / words[1];
    const std::uint32_t period = 1000000 / hz;
    Durations durations;
    const std::size_t count = 2 * (std::size_t{words[2]} + words[3]);
    for (std::size_t i = 4; i < 4 + count && i < words.size(); ++i)
        durations.push_back(words[i] * period);
    return durations;
}

// Whether a learn keeps the whole code: it stops after the first frame (split at spaces of
// 6 ms) that repeats an earlier one, so a code is kept whole when no frame but the last has
// the length of an earlier frame.
bool keptWhole(const Durations& durations)
{
    std::vector<std::size_t> lengths{0};
    for (std::size_t i = 0; i < durations.size(); ++i) {
        if (i % 2 == 1 && durations[i] >= 6000) {
            lengths.push_back(0);
            continue;
        }
        ++lengths.back();
    }
    if (lengths.back() == 0)
        lengths.pop_back();
    for (std::size_t i = 1; i + 1 < lengths.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (lengths[i] == lengths[j])
                return false;
    return true;
}

TEST_F(UdpLearn, realCodesComeBackAsTheirBlocksWithinOneUnit)
{
    std::size_t learned = 0;
    unsigned seed = 1;
    for (const test::CorpusCode& corpus : test::readCorpus()) {
        if (corpus.kind != "learned")
            continue;
        const auto expected = convertProntoCode(corpus.pronto);
        if (!expected || expected->cut() || expected->pairs == 0)
            continue;
        std::uint32_t hz = 0;
        const Durations durations = prontoDurations(corpus.pronto, hz);
        // A receiver never reports a duration of 0, and a code ends at its last space.
        if (durations.size() % 2 != 0 ||
            std::find(durations.begin(), durations.end(), 0u) != durations.end() ||
            !keptWhole(durations))
            continue;
        SCOPED_TRACE(corpus.description);
        // The silence that ends a code lies beyond its longest space.
        std::uint32_t longest = 0;
        for (std::size_t i = 1; i < durations.size(); i += 2)
            longest = std::max(longest, durations[i]);
        LearnSettings settings;
        settings.silence = std::max<std::chrono::milliseconds>(
            100ms, std::chrono::milliseconds(longest / 1000 + 1));
        settings.carrierHz = hz;
        const LearnResult result = learn(test::jittered(durations, 20, seed++), settings);
        ASSERT_TRUE(result.code) << result.error.text();
        const EncodedBlock block = result.code->block();
        EXPECT_EQ(block.block[0], expected->block[0]);
        const std::vector<int> got = elements(block.block);
        const std::vector<int> want = elements(expected->block);
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_LE(std::abs(got[i] - want[i]), 1) << "element " << i + 1;
        ++learned;
    }
    EXPECT_GE(learned, 40u); // most of the corpus's codes
}

TEST_F(UdpLearn, aKeyHeldDownIsLearnedWhole)
{
    // Sony12 as the corpus has it learned four times over: the learn keeps all four frames,
    // its last space the silence that ended it.
    for (const test::CorpusCode& corpus : test::readCorpus()) {
        if (corpus.description.rfind("Sony12 x4", 0) != 0)
            continue;
        std::uint32_t hz = 0;
        const Durations durations = prontoDurations(corpus.pronto, hz);
        const LearnResult result = learn(durations);
        ASSERT_TRUE(result.code) << result.error.text();
        ASSERT_EQ(result.code->durations.size(), durations.size());
        EXPECT_TRUE(
            std::equal(durations.begin(), durations.end() - 1, result.code->durations.begin()));
        EXPECT_EQ(result.code->decodeText().rfind("Sony12", 0), 0u) << result.code->decodeText();
        return;
    }
    FAIL() << "the corpus has no Sony12 x4 code";
}

TEST_F(UdpLearn, twoPressesOfOneKeyAgreeAndOfTwoKeysDiffer)
{
    std::uint32_t hz = 0;
    const Durations nec = prontoDurations(test::kNecCode, hz);
    const LearnResult first = learn(test::jittered(nec, 20, 7));
    const LearnResult second = learn(test::jittered(nec, 20, 8));
    ASSERT_TRUE(first.code && second.code);
    const Agreement same = comparePresses(*first.code, *second.code);
    EXPECT_TRUE(same.agree) << same.text;
    EXPECT_EQ(same.text, "the same code: NEC1  D=4  F=2");

    Durations otherKey = nec;
    otherKey[2 + 2 * 16 + 1] = 1690; // the command's lowest bit: F=3, and its complement's
    otherKey[2 + 2 * 24 + 1] = 560;
    const LearnResult third = learn(otherKey);
    ASSERT_TRUE(third.code);
    EXPECT_EQ(third.code->decodeText(), "NEC1  D=4  F=3");
    const Agreement different = comparePresses(*first.code, *third.code);
    EXPECT_FALSE(different.agree);
    EXPECT_EQ(different.text, "different: NEC1  D=4  F=2 and NEC1  D=4  F=3");
}

TEST_F(UdpLearn, nothingPressedEndsAtTheTimeoutWithItsReason)
{
    LearnSettings settings;
    settings.timeout = 300ms;
    const auto start = Clock::now();
    const LearnResult result = learnCode(*receiver_, settings, {});
    const auto took = Clock::now() - start;
    ASSERT_FALSE(result.code);
    EXPECT_EQ(result.error.kind, DeviceFailure::NothingReceived);
    EXPECT_EQ(result.error.reason,
              "nothing received in 0.3 s: point the remote at the receiver and press a key");
    EXPECT_GE(took, 300ms);
    EXPECT_LT(took, 1300ms); // the timeout and a second at most
}

TEST_F(UdpLearn, aCancelEndsTheWaitAtOnce)
{
    std::stop_source stop;
    LearnSettings settings;
    settings.timeout = 60s;
    const auto start = Clock::now();
    std::thread canceller([&] {
        std::this_thread::sleep_for(100ms);
        stop.request_stop();
    });
    const LearnResult result = learnCode(*receiver_, settings, stop.get_token());
    canceller.join();
    const auto took = Clock::now() - start;
    ASSERT_FALSE(result.code);
    EXPECT_EQ(result.error.kind, DeviceFailure::Cancelled);
    EXPECT_LT(took, 1s); // far from the minute it would have waited
}

TEST_F(UdpLearn, progressCountsTheDurationsAsTheyArrive)
{
    std::vector<std::size_t> counts;
    test::sendUdp(port_, {9000, 4500, 560, 560, 560});
    const LearnResult result =
        learnCode(*receiver_, {}, {}, [&](std::size_t n) { counts.push_back(n); });
    ASSERT_TRUE(result.code);
    EXPECT_EQ(counts, (std::vector<std::size_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(result.code->durations, (Durations{9000, 4500, 560, 560, 560, 100000}));
}

} // namespace
} // namespace tavrel
