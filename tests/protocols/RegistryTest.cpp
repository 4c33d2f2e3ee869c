// The protocol list: every name once, and each family's decoder speaks only of the protocols
// the list gives it, over real learned codes and repeated frames of each kind.
#include "protocols/Registry.h"

#include "Corpus.h"
#include "TestCodes.h"
#include "signal/Durations.h"
#include "signal/ProntoConverter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace tavrel {
namespace {

TEST(ProtocolRegistry, familyAndProtocolNamesAreUnique)
{
    std::set<std::string_view> families;
    std::set<std::string_view> names;
    for (const protocols::Family& family : protocols::families()) {
        EXPECT_TRUE(families.insert(family.name).second) << family.name;
        EXPECT_NE(family.decode, nullptr) << family.name;
        EXPECT_FALSE(family.protocols.empty()) << family.name;
        for (const std::string_view name : family.protocols)
            EXPECT_TRUE(names.insert(name).second) << name;
        // Every protocol a family decodes, it renders.
        EXPECT_NE(family.render, nullptr) << family.name;
        for (const std::string_view name : family.protocols)
            EXPECT_TRUE(std::any_of(family.renders.begin(), family.renders.end(),
                                    [&](const RenderProtocol& p) { return p.name == name; }))
                << family.name << " does not render " << name;
    }
}

// The durations of a block as the decoder reads them: from the first pulse on.
DurationList durationsOf(const SignalBlock& block)
{
    DurationList durations;
    for (const Stretch& run : blockRuns(block))
        if (!durations.empty() || run.mark)
            durations.push_back(run.micros);
    return durations;
}

TEST(ProtocolRegistry, eachFamilyDecodesOnlyToTheProtocolsItLists)
{
    std::vector<DurationList> codes;
    for (const test::CorpusCode& code : test::readCorpus())
        if (const auto block = convertPronto(code.pronto))
            codes.push_back(durationsOf(*block));
    // NEC1 sent as whole frames again is NEC2.
    DurationList nec = durationsOf(*convertPronto(test::kNecCode));
    const std::size_t frame = 2 + 64 + 1 + 1; // lead-in, 32 bits, the end pulse, the gap
    nec.resize(frame);
    nec.insert(nec.end(), nec.begin(), nec.begin() + frame);
    codes.push_back(nec);

    std::set<std::string> seen;
    for (const DurationList& durations : codes) {
        const protocols::FrameList frames = protocols::splitFrames(durations);
        for (const protocols::Family& family : protocols::families())
            for (const Decode& decode : family.decode(frames)) {
                seen.insert(decode.protocol);
                const auto& names = family.protocols;
                EXPECT_NE(std::find(names.begin(), names.end(), decode.protocol), names.end())
                    << family.name << " decodes to " << decode.protocol;
            }
    }
    EXPECT_GE(seen.size(), 13u); // the corpus holds most protocols; the rendered test the rest
    EXPECT_EQ(seen.count("NEC2"), 1u);
}

} // namespace
} // namespace tavrel
