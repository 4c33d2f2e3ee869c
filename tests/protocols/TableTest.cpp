// The protocol table: every file of protocols/table/ read, each entry's IRP parsed, names and
// aliases unique, and every entry rendering codes over its parameters' ranges that the engine
// decodes back into the same numbers; the reader's mistakes named with their file and line.
#include "protocols/Table.h"

#include "BlockRuns.h"
#include "Corpus.h"
#include "TestCodes.h"
#include "protocols/Decode.h"
#include "protocols/Render.h"
#include "signal/ProntoConverter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

namespace tavrel::protocols {
namespace {

TEST(ProtocolTable, everyFileIsReadAndEveryEntryParses)
{
    EXPECT_EQ(protocolTableErrors().size(), 0u)
        << (protocolTableErrors().empty() ? "" : protocolTableErrors()[0]);
    ASSERT_GE(tableFiles().size(), 1u);
    EXPECT_TRUE(std::any_of(tableFiles().begin(), tableFiles().end(),
                            [](const TableFile& file) { return file.name == "core.irp"; }));
    for (std::size_t i = 1; i < tableFiles().size(); ++i)
        EXPECT_LT(tableFiles()[i - 1].name, tableFiles()[i].name);
    ASSERT_GE(protocolTable().size(), 20u);
    for (const TableEntry& entry : protocolTable()) {
        EXPECT_NE(entry.protocol(), nullptr)
            << entry.file << ":" << entry.line << " " << entry.name << ": " << entry.parseError();
        EXPECT_FALSE(entry.apart.empty()) << entry.name;
    }
}

TEST(ProtocolTable, namesAndAliasesAreUniqueAndReferencesExist)
{
    std::set<std::string> seen;
    const auto lower = [](std::string text) {
        for (char& c : text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    for (const TableEntry& entry : protocolTable()) {
        EXPECT_TRUE(seen.insert(lower(entry.name)).second) << entry.name;
        for (const std::string& alias : entry.aliases)
            EXPECT_TRUE(seen.insert(lower(alias)).second) << alias << " of " << entry.name;
        for (const std::string& other : entry.preferOver) {
            const TableEntry* found = findTableProtocol(other);
            ASSERT_NE(found, nullptr) << entry.name << " prefers over " << other;
            EXPECT_EQ(found->name, other) << entry.name;
            EXPECT_NE(found, &entry);
        }
        if (entry.protocol() == nullptr)
            continue;
        if (!entry.decodeAs.empty()) {
            // A decoding aid's decodes are named as a protocol with the same parameters.
            const TableEntry* as = findTableProtocol(entry.decodeAs);
            ASSERT_NE(as, nullptr) << entry.name << " decodes as " << entry.decodeAs;
            ASSERT_NE(as->protocol(), nullptr) << entry.decodeAs;
            ASSERT_EQ(as->protocol()->parameters().size(), entry.protocol()->parameters().size());
            for (std::size_t p = 0; p < as->protocol()->parameters().size(); ++p)
                EXPECT_EQ(as->protocol()->parameters()[p].name,
                          entry.protocol()->parameters()[p].name)
                    << entry.name;
        }
        for (const std::string& hidden : entry.hideDefault) {
            const auto params = entry.protocol()->parameters();
            const auto spec = std::find_if(params.begin(), params.end(),
                                           [&](const auto& p) { return p.name == hidden; });
            ASSERT_NE(spec, params.end()) << entry.name << " hides " << hidden;
            EXPECT_TRUE(spec->hasDefault) << entry.name << " hides " << hidden;
        }
    }
}

TEST(ProtocolTable, namesAndAliasesAreFoundRegardlessOfCase)
{
    struct Case {
        const char* asked;
        const char* found; // null: none
    };
    const Case cases[] = {
        {"NEC1", "NEC1"},
        {"nec1", "NEC1"},
        {"NEC", "NEC1"},
        {"necext", "NEC1-f16"},
        {"rc6-6-32", "RC6-6-32"},
        {"SAMSUNG32", "Samsung32"},
        {"Pioneer", "Pioneer"},
        {"NEC42", "NEC42"},
        {"kaseikyo", "Kaseikyo"},
        {"NEC1 ", nullptr},
        {"", nullptr},
        {"XYZ", nullptr},
    };
    for (const Case& c : cases) {
        const TableEntry* entry = findTableProtocol(c.asked);
        if (c.found == nullptr)
            EXPECT_EQ(entry, nullptr) << c.asked;
        else
            EXPECT_EQ(entry == nullptr ? "" : entry->name, c.found) << c.asked;
    }
    // The core protocols come first, in the order the renderer has always listed them.
    const char* order[] = {"NEC1",      "NEC2",   "NECx1",  "NECx2",    "Samsung32",
                           "RC5",       "RC5x",   "RC6",    "RC6-6-32", "MCE",
                           "Sony12",    "Sony15", "Sony20", "JVC",      "Kaseikyo",
                           "Panasonic", "Sharp",  "Denon",  "RCA",      "RCA-38"};
    for (std::size_t i = 0; i < std::size(order); ++i)
        EXPECT_EQ(protocolTable()[i].name, order[i]);
}

// Every name a decode carries is a protocol the renderer takes, with the same parameters: an
// entry's own name, or the one its decodes are named as.
TEST(ProtocolTable, everyNameADecodeCarriesIsOneTheRendererTakes)
{
    for (const TableEntry& entry : protocolTable()) {
        if (entry.protocol() == nullptr)
            continue;
        const std::string named = entry.decodeAs.empty() ? entry.name : entry.decodeAs;
        const auto rendered =
            std::find_if(renderProtocols().begin(), renderProtocols().end(),
                         [&](const RenderProtocol& p) { return p.name == named; });
        ASSERT_NE(rendered, renderProtocols().end()) << entry.name << " decodes as " << named;
        ASSERT_EQ(rendered->params.size(), entry.protocol()->parameters().size()) << entry.name;
        for (std::size_t p = 0; p < rendered->params.size(); ++p)
            EXPECT_EQ(rendered->params[p].name, entry.protocol()->parameters()[p].name)
                << entry.name;
    }
}

// Over real learned codes and repeated frames of each kind, every decode names a protocol of
// the table with numbers it renders, and the corpus holds most of the core protocols.
TEST(ProtocolTable, decodesOfRealCodesNameProtocolsOfTheTable)
{
    std::vector<std::vector<Decode>> decodes;
    for (const test::CorpusCode& code : test::readCorpus())
        if (const auto block = convertPronto(code.pronto))
            decodes.push_back(decodeBlock(*block));
    // NEC1 sent as whole frames again is NEC2.
    const auto necBlock = convertPronto(test::kNecCode);
    ASSERT_TRUE(necBlock.has_value());
    Durations nec;
    for (const Stretch& run : blockRuns(*necBlock))
        if (!nec.empty() || run.mark)
            nec.push_back(run.micros);
    const std::size_t frame = 2 + 64 + 1 + 1; // lead-in, 32 bits, the end pulse, the gap
    ASSERT_GE(nec.size(), frame);
    nec.resize(frame);
    nec.insert(nec.end(), nec.begin(), nec.begin() + frame);
    decodes.push_back(decodeDurations(nec));

    std::set<std::string> seen;
    for (const std::vector<Decode>& found : decodes)
        for (const Decode& decode : found) {
            seen.insert(decode.protocol);
            const TableEntry* entry = findTableProtocol(decode.protocol);
            ASSERT_NE(entry, nullptr) << decode.text();
            EXPECT_EQ(entry->name, decode.protocol) << decode.text();
            const std::vector<RenderParam> params(decode.params.begin(), decode.params.end());
            const RenderResult rendered = renderCode(decode.protocol, params);
            EXPECT_TRUE(rendered.code.has_value()) << decode.text() << ": " << rendered.error;
        }
    EXPECT_GE(seen.size(), 13u); // the corpus holds most protocols; the rendered test the rest
    EXPECT_EQ(seen.count("NEC2"), 1u);
}

// Values for the k-th code: each parameter's ends, then values spread over its range.
irp::Values drawn(std::span<const irp::ParameterSpec> params, int k, std::mt19937& random)
{
    irp::Values values;
    for (const irp::ParameterSpec& spec : params) {
        std::int64_t value = spec.min;
        if (k == 1)
            value = spec.max;
        else if (k > 1)
            value = spec.min + static_cast<std::int64_t>(
                                   random() % static_cast<std::uint64_t>(spec.max - spec.min + 1));
        values.emplace_back(spec.name, value);
    }
    return values;
}

// Whether `protocol` refuses `values` because a field is wider than its width parameter says.
bool refusedByWidth(const irp::Protocol& protocol, const irp::Values& values)
{
    const irp::RenderOutcome outcome = protocol.render(values);
    return !outcome.signal && outcome.error.find("needs more bits than") != std::string::npos;
}

// Every entry renders its defaults (each parameter without one at its least) and codes drawn
// over its ranges, and decodes each back into the numbers it was given, among its readings.
TEST(ProtocolTable, everyEntryRendersAndDecodesBackItsOwnCodes)
{
    std::mt19937 random(29);
    for (const TableEntry& entry : protocolTable()) {
        const irp::Protocol* protocol = entry.protocol();
        if (protocol == nullptr)
            continue;
        irp::Values required;
        for (const irp::ParameterSpec& spec : protocol->parameters())
            if (!spec.hasDefault)
                required.emplace_back(spec.name, spec.min);
        const irp::RenderOutcome defaults = protocol->render(required);
        ASSERT_TRUE(defaults.signal.has_value()) << entry.name << ": " << defaults.error;
        EXPECT_FALSE(protocol->decode(*defaults.signal).empty()) << entry.name << " defaults";
        int wrong = 0;
        for (int k = 0; k < 40; ++k) {
            irp::Values values = drawn(protocol->parameters(), k, random);
            // Values that a width parameter refuses (Zenith's F with more bits than D) are
            // drawn again: such codes do not exist.
            for (int again = 0; again < 100 && refusedByWidth(*protocol, values); ++again)
                values = drawn(protocol->parameters(), k, random);
            const irp::RenderOutcome outcome = protocol->render(values);
            ASSERT_TRUE(outcome.signal.has_value()) << entry.name << ": " << outcome.error;
            const std::vector<irp::Values> decodes = protocol->decode(*outcome.signal);
            if (std::find(decodes.begin(), decodes.end(), values) == decodes.end() && wrong++ < 3) {
                std::string text;
                for (const auto& [name, value] : values)
                    text += " " + name + "=" + std::to_string(value);
                ADD_FAILURE() << entry.name << text << ": not decoded back (" << decodes.size()
                              << " readings)";
            }
        }
    }
}

// Where several protocols explain a signal, `prefer-over`, the carrier and the timing name it.
TEST(ProtocolTable, theProtocolANeighbourSharesIsToldApart)
{
    const auto signal = [](const char* protocol, std::vector<RenderParam> params, std::uint32_t hz,
                           int frames) {
        const RenderResult rendered = renderCode(protocol, params);
        EXPECT_TRUE(rendered.code.has_value()) << protocol << ": " << rendered.error;
        IrSignal out;
        out.carrierHz = hz;
        const IrSignal code = rendered.code.value_or(IrSignal{});
        out.intro = code.intro;
        for (int i = 1; i < frames; ++i)
            out.intro.insert(out.intro.end(), code.repeat.begin(), code.repeat.end());
        return out;
    };
    const auto firstHalf = [&](const char* protocol) {
        IrSignal half = signal(protocol, {{"D", 1}, {"F", 22}}, 38000, 1);
        half.intro.resize(half.intro.size() / 2); // D:5,F:8,E:2,1 and its gap
        return half;
    };
    struct Case {
        const char* what;
        IrSignal signal;
        const char* decode;
    };
    const Case cases[] = {
        {"NEC's frame again and again at 38.4 kHz", signal("NEC2", {{"D", 4}, {"F", 8}}, 38400, 3),
         "NEC2  D=4  F=8"},
        {"the same at 40 kHz", signal("NEC2", {{"D", 4}, {"F", 8}}, 40000, 3), "Pioneer  D=4  F=8"},
        {"one frame at 40 kHz", signal("NEC2", {{"D", 4}, {"F", 8}}, 40000, 1),
         "Pioneer  D=4  F=8"},
        {"one frame at 38 kHz", signal("NEC2", {{"D", 4}, {"F", 8}}, 38000, 1), "NEC1  D=4  F=8"},
        {"NEC1 with dittos at 40 kHz", signal("NEC1", {{"D", 4}, {"F", 8}}, 40000, 3),
         "NEC1  D=4  F=8"},
        {"a 16-bit command", signal("NECext", {{"D", 4}, {"F", 0x1234}}, 38400, 2),
         "NEC1-f16  D=4  F=4660"},
        {"RC6-6-32 with OEM 128 and T=1 is no MCE code",
         signal("RC6-6-32", {{"D", 128}, {"S", 2}, {"F", 3}, {"T", 1}}, 36000, 1),
         "RC6-6-32  D=128  S=2  F=3  T=1"},
        {"RC6-6-32 with OEM 128 and T=0 is MCE",
         signal("RC6-6-32", {{"D", 128}, {"S", 2}, {"F", 0x8103}, {"T", 0}}, 36000, 1),
         "MCE  D=1  S=2  F=3  T=1"},
        {"Kaseikyo of another vendor",
         signal("Kaseikyo", {{"M", 3}, {"N", 32}, {"D", 1}, {"S", 2}, {"F", 3}}, 37000, 1),
         "Kaseikyo  M=3  N=32  D=1  S=2  F=3"},
        {"RCA's frame at 58 kHz", signal("RCA", {{"D", 1}, {"F", 2}}, 58000, 2), "RCA  D=1  F=2"},
        {"RCA's frame at 38.7 kHz", signal("RCA", {{"D", 1}, {"F", 2}}, 38700, 2),
         "RCA-38  D=1  F=2"},
        {"the first half of Sharp's frame", firstHalf("Sharp"), "Sharp  D=1  F=22"},
        {"the first half of Denon's frame", firstHalf("Denon"), "Denon  D=1  F=22"},
    };
    for (const Case& c : cases) {
        const std::vector<Decode> decodes = decodeSignal(c.signal);
        EXPECT_EQ(decodes.empty() ? std::string() : decodes[0].text(), c.decode) << c.what;
        EXPECT_LE(decodes.size(), 1u) << c.what;
    }
}

// A capture that stops right after a mark inside a protocol's first frame, as a learn cut
// short does, is that protocol's or nothing: never another protocol's (JVC's frame is the
// first half of NEC's, Sony15's the first fifteen bits of Sony20's). Walked over the whole
// table: each protocol at its parameters' ends and middle, cut after every mark of its first
// frame but the last.
TEST(ProtocolTable, aFrameCutAfterAnyMarkIsItsOwnProtocolsOrNothing)
{
    int cuts = 0;
    for (const TableEntry& entry : protocolTable()) {
        const irp::Protocol* protocol = entry.protocol();
        if (protocol == nullptr)
            continue;
        const std::string own = entry.decodeAs.empty() ? entry.name : entry.decodeAs;
        for (int k = 0; k < 3; ++k) {
            irp::Values values;
            for (const irp::ParameterSpec& spec : protocol->parameters()) {
                const std::int64_t max = std::min<std::int64_t>(spec.max, 1 << 20);
                values.emplace_back(spec.name, k == 0   ? spec.min
                                               : k == 1 ? max
                                                        : (spec.min + max) / 2);
            }
            const irp::RenderOutcome outcome = protocol->render(values);
            if (!outcome.signal)
                continue;
            // The first frame: the intro, or the first repeat of a protocol without one, up to
            // its first space of 6 ms or more (the frames before a cut are codes of their own:
            // SonyDSP's first three are Sony15's); cut before its last mark (with it, it is a
            // whole frame).
            const Durations& part =
                outcome.signal->intro.empty() ? outcome.signal->repeat : outcome.signal->intro;
            std::size_t frame = part.size();
            for (std::size_t i = 1; i < part.size(); i += 2)
                if (part[i] >= 6000) {
                    frame = i + 1;
                    break;
                }
            for (std::size_t end = 1; end + 2 < frame; end += 2) {
                IrSignal cut;
                cut.carrierHz = outcome.signal->carrierHz;
                cut.intro.assign(part.begin(), part.begin() + static_cast<std::ptrdiff_t>(end));
                cut.intro.push_back(0);
                const std::vector<Decode> decodes = decodeSignal(cut);
                ++cuts;
                EXPECT_TRUE(decodes.empty() || decodes[0].protocol == own)
                    << entry.name << " cut after " << end << " durations: " << decodes[0].text();
            }
        }
    }
    EXPECT_GT(cuts, 10000);
}

TEST(ProtocolTable, mistakesInTheTableAreNamedWithTheirFileAndLine)
{
    const TableFile files[] = {
        {"a.irp", "# a comment\n"
                  "key = outside\n"
                  "[One]\n"
                  "aliases = Uno, First\n"
                  "irp = {38k,500}<1,-1|1,-3>(1,D:8,1,-50)+[D:0..255]\n"
                  "apart = the first\n"
                  "[Two]\n"
                  "colour = blue\n"
                  "irp = {38k,500}<1,-1|1,-3>(2,D:8,1,-50)+[D:0..255]\n"
                  "[Three]\n"
                  "apart = no irp\n"
                  "[Four\n"},
        {"b.irp", "[uno]\n"
                  "irp = {38k,500}<1,-1|1,-3>(3,D:8,1,-50)+[D:0..255]\n"
                  "[Five]\n"
                  "irp = (1,-1\n"},
    };
    const TableRead read = readTable(files);
    ASSERT_EQ(read.entries.size(), 2u);
    EXPECT_EQ(read.entries[0].name, "One");
    EXPECT_EQ(read.entries[0].aliases, (std::vector<std::string>{"Uno", "First"}));
    EXPECT_EQ(read.entries[0].line, 3u);
    EXPECT_EQ(read.entries[1].name, "Five");
    EXPECT_EQ(read.entries[1].protocol(), nullptr); // read, but its IRP does not parse
    EXPECT_NE(read.entries[1].parseError().find("line 1, column"), std::string::npos);
    EXPECT_EQ(read.errors, (std::vector<std::string>{
                               "a.irp: line 2: a key outside a block",
                               "a.irp: line 8: unknown or repeated key \"colour\"",
                               "a.irp: line 10: [Three] has no irp",
                               "a.irp: line 12: a block begins with [name]",
                               "b.irp: line 1: \"uno\" is already One (a.irp)",
                           }));
}

} // namespace
} // namespace tavrel::protocols
