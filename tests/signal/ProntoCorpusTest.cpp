// Real Pronto codes from public sources (tests/data). Each learned code must
// convert, and its block must decode back to the marks and spaces its words describe.
#include "Corpus.h"
#include "signal/ProntoConverter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace tavrel {
namespace {

using test::CorpusCode;
using test::readCorpus;

using UnitRun = std::pair<bool, std::uint32_t>; // mark?, units

void appendRun(std::vector<UnitRun>& runs, bool mark, std::uint32_t units)
{
    if (units == 0)
        return;
    if (!runs.empty() && runs.back().first == mark)
        runs.back().second += units;
    else
        runs.emplace_back(mark, units);
}

// What the words say, worked out pair by pair from the unit rules; the words are read here
// with a plain stream, apart from the converter's own tokenizer.
std::vector<UnitRun> expectedRuns(const std::string& text)
{
    std::vector<std::uint32_t> w;
    std::istringstream words(text);
    for (std::string word; words >> word;)
        w.push_back(parseHexWord(word) & 0xFFFFu);
    w.resize(std::max<std::size_t>(w.size(), 4));
    const std::uint32_t period = 1000000u / (4145146u / w[1]);
    auto units = [](std::uint32_t micros) { return (micros + 39) / 40; };
    std::vector<UnitRun> runs;
    const std::size_t pairs = std::size_t{w[2]} + w[3];
    for (std::size_t k = 0; k < pairs && 5 + 2 * k < w.size(); ++k) {
        std::uint32_t on = units(w[4 + 2 * k] * period);
        std::uint32_t off = units(w[5 + 2 * k] * period);
        appendRun(runs, true, on ? on + 2 : 0);
        appendRun(runs, false, off > 2 ? off - 2 : off);
    }
    return runs;
}

std::vector<UnitRun> decodedRuns(const SignalBlock& block)
{
    std::vector<UnitRun> runs;
    for (std::size_t i = 1; i < block.size() && block[i] != 0; ++i)
        appendRun(runs, isMark(block[i]), block[i] & 0x7Fu);
    return runs;
}

TEST(ProntoCorpus, learnedCodesDecodeToTheirWordsAndOtherFormsAreRejected)
{
    const std::vector<CorpusCode> codes = readCorpus();
    ASSERT_GT(codes.size(), 80u) << "tests/data/pronto_corpus.tsv is missing or cut short";

    int learned = 0;
    for (const CorpusCode& code : codes) {
        const auto converted = convertProntoCode(code.pronto);
        if (code.kind != "learned") {
            EXPECT_FALSE(converted.has_value()) << code.description;
            continue;
        }
        ++learned;
        ASSERT_TRUE(converted.has_value()) << code.description;
        const SignalBlock* block = &converted->block;
        for (std::size_t i = 1; i < block->size(); ++i) {
            EXPECT_NE((*block)[i], 0xFF) << code.description;
            EXPECT_NE((*block)[i], 0x7F) << code.description;
        }
        std::vector<UnitRun> decoded = decodedRuns(*block);
        const std::vector<UnitRun> expected = expectedRuns(code.pronto);
        if (converted->cut()) {
            // The block is full: all but the last, cut, run must match the start.
            EXPECT_NE((*block)[255], 0) << code.description;
            ASSERT_FALSE(decoded.empty());
            decoded.pop_back();
            ASSERT_LE(decoded.size(), expected.size()) << code.description;
            EXPECT_TRUE(std::equal(decoded.begin(), decoded.end(), expected.begin()))
                << code.description;
        } else {
            EXPECT_EQ(decoded, expected) << code.description;
        }
    }
    EXPECT_GT(learned, 50);
}

TEST(ProntoCorpus, codesLongerThan999CharactersAreReadWhole)
{
    int longCodes = 0;
    for (const CorpusCode& code : readCorpus()) {
        if (code.kind != "learned" || code.pronto.size() <= 999)
            continue;
        ++longCodes;
        const auto converted = convertProntoCode(code.pronto);
        ASSERT_TRUE(converted.has_value()) << code.description;
        // Every pair reaches the encoder; the block then keeps what fits and says so.
        const WordArray w = parseWords(code.pronto);
        EXPECT_EQ(converted->pairs, std::size_t{w[2]} + w[3]) << code.description;
        EXPECT_TRUE(converted->cut()) << code.description;
        EXPECT_NE(converted->block[kBlockSize - 1], 0) << code.description; // filled to the end
    }
    EXPECT_EQ(longCodes, 4);
}

} // namespace
} // namespace tavrel
