// The LIRC export against LIRC's own sender, protocol by protocol of the whole table: each
// protocol a remote describes (lirc/LircShape.h) is rendered for codes of sampled numbers,
// written as a remote, and sent by irsimsend; what it sends is what the protocol renders, to
// the microsecond. Each protocol no remote describes is written as raw codes, and the export
// says why, once.
#include "lirc/LircShape.h"

#include "Irsimsend.h"
#include "TempDir.h"
#include "formats/Lirc.h"
#include "protocols/Decode.h"
#include "protocols/LircCodes.h"
#include "protocols/Table.h"

#include <gtest/gtest.h>

#include <random>

namespace tavrel {
namespace {

// A code of the protocol for `values`, or none where it does not render or its decode does not
// name it: the decode's numbers render it again, as the protocol the decoder names (Samsung32's
// codes are NECx2's, a Tivo unit's Tivo's; a decode holds 32 bits a number, so a 56-bit one is
// not named).
struct Named {
    IrSignal signal;
    std::string protocol; // the decode's
};
std::optional<Named> rendered(const protocols::TableEntry& entry, const irp::Values& values)
{
    irp::RenderOutcome outcome = entry.protocol()->render(values);
    if (!outcome.signal)
        return std::nullopt;
    const std::vector<Decode> decodes = decodeSignal(*outcome.signal);
    if (decodes.size() != 1)
        return std::nullopt;
    const protocols::TableEntry* named = protocols::findTableProtocol(decodes[0].protocol);
    irp::Values numbers;
    for (const auto& [name, value] : decodes[0].params)
        numbers.emplace_back(name, value);
    const irp::RenderOutcome again = named->protocol()->render(numbers);
    if (!again.signal || *again.signal != *outcome.signal)
        return std::nullopt;
    return Named{std::move(*outcome.signal), decodes[0].protocol};
}

// Values for the protocol: the device's (every parameter but F and those a press toggles)
// from `device`, and the function's and toggles' for code `k` (the ends of their ranges first,
// then anything in them).
irp::Values sampled(const irp::Protocol& protocol, const irp::Values& device, int k,
                    std::mt19937_64& random)
{
    irp::Values values = device;
    for (const irp::ParameterSpec& spec : protocol.parameters()) {
        if (spec.name != "F" && !spec.memory)
            continue;
        const auto span = static_cast<std::uint64_t>(spec.max - spec.min);
        const std::int64_t value =
            k == 0   ? spec.min
            : k == 1 ? spec.max
                     : spec.min + static_cast<std::int64_t>(
                                      span == UINT64_MAX ? random() : random() % (span + 1));
        values.emplace_back(spec.name, value);
    }
    return values;
}

// A device's values: each range's least (0), its most (1) or anything in it; a parameter
// with a default keeps it on the first device (S = 255 - D).
irp::Values deviceOf(const irp::Protocol& protocol, int device, std::mt19937_64& random)
{
    irp::Values values;
    for (const irp::ParameterSpec& spec : protocol.parameters()) {
        if (spec.name == "F" || spec.memory || (spec.hasDefault && device == 0))
            continue;
        const auto span = static_cast<std::uint64_t>(spec.max - spec.min);
        values.emplace_back(
            spec.name, device == 0 ? spec.min
                       : device == 1
                           ? spec.max
                           : spec.min + static_cast<std::int64_t>(
                                            span == UINT64_MAX ? random() : random() % (span + 1)));
    }
    return values;
}

// What irsimsend sends for the remote `text`, each code a key held for the frames of a press,
// is `want`, the codes' rendered durations one after the other (or each within `slack`).
void expectSentAsRendered(const test::TempDir& dir, const std::string& text,
                          const std::vector<std::uint32_t>& want, const std::string& what,
                          std::uint32_t slack = 0)
{
    // irsimsend sends each code as a key held for the frames of a press.
    const std::size_t minRepeat = text.find("min_repeat");
    const int frames =
        1 + (minRepeat == std::string::npos ? 0 : std::stoi(text.substr(minRepeat + 10)));
    std::vector<std::uint32_t> lirc = test::irsimsendAll(dir, text, frames);
    // LIRC's lines hold whole microseconds, so where a protocol's durations are not
    // (Akai's 2.6 units of 289 us), the gap that ends a frame at an extent takes up the
    // rounding of each duration before it: half a microsecond each at most. (Akai's gap is
    // 3.9 ms, longer than any space within its frames.)
    constexpr std::uint32_t kFrameGap = 3500;
    if (lirc.size() == want.size()) {
        std::size_t since = 0;
        for (std::size_t i = 0; i < want.size(); ++i, ++since) {
            const std::uint32_t off = std::max(lirc[i], want[i]) - std::min(lirc[i], want[i]);
            if ((i % 2 == 1 && want[i] >= kFrameGap && 2 * off <= since + 1) || off <= slack)
                lirc[i] = want[i];
            if (i % 2 == 1 && want[i] >= kFrameGap)
                since = 0;
        }
    }
    std::size_t same = 0;
    while (same < std::min(lirc.size(), want.size()) && lirc[same] == want[same])
        ++same;
    const std::size_t from = same < 8 ? 0 : same - 8;
    EXPECT_TRUE(lirc == want)
        << what << ": from duration " << from << " (ours/LIRC's):"
        << test::bothDurations(
               std::vector<std::uint32_t>(
                   want.begin() + static_cast<long>(std::min(from, want.size())), want.end()),
               std::vector<std::uint32_t>(
                   lirc.begin() + static_cast<long>(std::min(from, lirc.size())), lirc.end()))
               .substr(0, 400)
        << "\n"
        << text;
}

TEST(LircShape, everyProtocolARemoteDescribesIsSentByIrsimsendAsRendered)
{
    ASSERT_TRUE(test::haveIrsimsend()) << "irsimsend (Debian package lirc) is not installed";
    constexpr int kCodes = 8;
    constexpr int kDevices = 3;
    test::TempDir dir;
    std::mt19937_64 random(4711);
    int described = 0;
    std::string untried; // described protocols no remote was sent for
    for (const protocols::TableEntry& entry : protocols::protocolTable()) {
        const LircDescription description = lircDescription(entry.name);
        if (description.shape == nullptr)
            continue;
        ++described;
        int compared = 0;
        bool named = false; // a code the decoder names (Somfy's and X10's it does not)
        for (int device = 0; device < kDevices; ++device) {
            std::vector<ExportCode> codes;
            std::vector<std::uint32_t> want;
            const irp::Values values = deviceOf(*entry.protocol(), device, random);
            std::string protocol; // the codes' decode, the same for all in one remote
            for (int k = 0; k < kCodes; ++k) {
                const std::optional<Named> code =
                    rendered(entry, sampled(*entry.protocol(), values, k, random));
                named = named || code;
                if (!code || lircDescription(code->protocol).shape == nullptr ||
                    (!protocol.empty() && code->protocol != protocol))
                    continue;
                protocol = code->protocol;
                const Durations sent = sentDurations(code->signal);
                want.insert(want.end(), sent.begin(), sent.end());
                codes.push_back({code->signal, "K" + std::to_string(k), static_cast<std::size_t>(k),
                                 "code " + std::to_string(k)});
            }
            if (codes.size() < 2)
                continue;
            ++compared;
            const std::string what = entry.name + ", device " + std::to_string(device);
            const ExportResult exported = writeLircRemote(codes);
            ASSERT_EQ(exported.text.find("RAW_CODES"), std::string::npos)
                << what << ": " << (exported.notes.empty() ? "" : exported.notes[0]);
            EXPECT_TRUE(exported.notes.empty()) << what;
            expectSentAsRendered(dir, exported.text, want, what);
        }
        if (compared == 0 && named)
            untried += " " + entry.name;
    }
    // Every family LIRC's flags describe is among them, and most of the table; each was
    // sent for at least two codes of one device.
    EXPECT_EQ(untried, "");
    EXPECT_GE(described, 130);
}

TEST(LircShape, aProtocolNoRemoteDescribesIsWrittenRaw_andTheExportSaysWhyOnce)
{
    test::TempDir dir;
    std::mt19937_64 random(4711);
    int raw = 0;
    for (const protocols::TableEntry& entry : protocols::protocolTable()) {
        const LircDescription description = lircDescription(entry.name);
        if (description.shape != nullptr)
            continue;
        ASSERT_FALSE(description.whyNot.empty()) << entry.name;
        std::vector<ExportCode> codes;
        const irp::Values device = deviceOf(*entry.protocol(), 2, random);
        for (int k = 0; k < 3; ++k)
            if (const auto code = rendered(entry, sampled(*entry.protocol(), device, k, random));
                code && code->protocol == entry.name)
                codes.push_back({code->signal, "K" + std::to_string(k), static_cast<std::size_t>(k),
                                 "code " + std::to_string(k)});
        // (None where the protocol's codes are named as another's, or sent without a carrier.)
        if (codes.empty())
            continue;
        const ExportResult exported = writeLircRemote(codes);
        if (exported.text.find("RAW_CODES") == std::string::npos) {
            // The codes follow the frames of a protocol a remote describes, each duration
            // within the decoder's tolerance (Samsung36's those of Samsung-SMT-G, its one
            // bit of other timings 34 us off): that remote sends them within 40 us, as any
            // protocol remote the export writes.
            std::vector<std::uint32_t> want;
            for (const ExportCode& code : codes) {
                const Durations sent = sentDurations(code.signal);
                want.insert(want.end(), sent.begin(), sent.end());
            }
            EXPECT_TRUE(exported.notes.empty()) << entry.name;
            expectSentAsRendered(dir, exported.text, want, entry.name, kUnitMicros);
            continue;
        }
        ++raw;
        ASSERT_EQ(exported.notes.size(), 1u) << entry.name;
        EXPECT_NE(exported.notes[0].find(description.whyNot), std::string::npos)
            << entry.name << ": " << exported.notes[0];
        EXPECT_NE(exported.notes[0].find(" is " + entry.name), std::string::npos)
            << exported.notes[0];
    }
    EXPECT_GE(raw, 30);
}

} // namespace
} // namespace tavrel
