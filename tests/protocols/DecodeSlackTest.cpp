// The slack of real learns: timings off by a fifth, repeats missing, extra or cut short by
// the block's end; and what must not pass for a protocol.
#include "protocols/Decode.h"

#include <gtest/gtest.h>

#include <array>

namespace tavrel {
namespace {

// One NEC-style frame of four bytes (D, S, F and ~F) at `scale` times the nominal timing,
// and its gap.
DurationList necFrame(std::array<std::uint32_t, 4> bytes, double scale, bool extended = false)
{
    auto at = [scale](double micros) { return static_cast<std::uint32_t>(micros * scale); };
    DurationList out = {at(extended ? 4512 : 9024), at(4512)};
    for (std::uint32_t byte : bytes)
        for (int bit = 0; bit < 8; ++bit) {
            out.push_back(at(564));
            out.push_back(at((byte >> bit) & 1 ? 1692 : 564));
        }
    out.push_back(at(564));
    out.push_back(40000);
    return out;
}

DurationList operator+(DurationList a, const DurationList& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const DurationList kDitto = {9024, 2256, 564, 96000};

TEST(DecodeSlack, repeatsTimingAndCutsAsLearnsHaveThem)
{
    struct Case {
        const char* what;
        DurationList durations;
        std::string decode;
    };
    const DurationList frame = necFrame({4, 251, 8, 247}, 1.0);
    DurationList cut = frame + necFrame({4, 251, 8, 247}, 1.0);
    cut.resize(frame.size() + 20); // the block ended inside the second frame
    const std::vector<Case> cases = {
        {"one frame", frame, "NEC1  D=4  F=8"},
        {"with dittos", frame + kDitto + kDitto, "NEC1  D=4  F=8"},
        {"whole frames repeated", frame + frame, "NEC2  D=4  F=8"},
        {"extended, repeated",
         necFrame({7, 7, 2, 253}, 1.0, true) + necFrame({7, 7, 2, 253}, 1.0, true),
         "NECx2  D=7  S=7  F=2"},
        {"20 % slow", necFrame({4, 251, 8, 247}, 1.2), "NEC1  D=4  F=8"},
        {"20 % fast", necFrame({4, 251, 8, 247}, 0.8) + kDitto, "NEC1  D=4  F=8"},
        {"lead-out cut by the block's end", DurationList(frame.begin(), frame.end() - 1),
         "NEC1  D=4  F=8"},
        {"second frame cut short", cut, "NEC1  D=4  F=8"},
        {"S shown when it is not 255 - D", necFrame({4, 5, 8, 247}, 1.0), "NEC1  D=4  S=5  F=8"},
        {"40 % slow", necFrame({4, 251, 8, 247}, 1.4), ""},
        {"F and ~F disagree",
         [] {
             DurationList d = necFrame({4, 251, 8, 247}, 1.0);
             d[2 + 2 * 31 + 1] = 564; // last bit of ~F flipped
             return d;
         }(),
         ""},
        {"a bit missing",
         [] {
             DurationList d = necFrame({4, 251, 8, 247}, 1.0);
             d.erase(d.begin() + 10, d.begin() + 12);
             return d;
         }(),
         ""},
        {"two different codes", frame + necFrame({5, 250, 9, 246}, 1.0), ""},
        {"nothing", {}, ""},
        {"a lone pulse", {560}, ""},
    };
    for (const Case& c : cases) {
        const std::vector<Decode> decodes = decodeDurations(c.durations);
        EXPECT_EQ(decodes.empty() ? std::string() : decodes[0].text(), c.decode) << c.what;
        EXPECT_LE(decodes.size(), 1u) << c.what;
    }
}

} // namespace
} // namespace tavrel
