// Codes rendered by an independent engine decode back to the numbers they were made from:
// for each protocol, a LIRC remote with hundreds of codes of random parameters, sent to
// pulses and spaces by LIRC's irsimsend, encoded as the converter encodes, and decoded. Each
// code's bits come from the protocol's published definition: its bit fields, written here in
// IRP notation ("D:8,S:8,F:8,~F:8"), are evaluated by a small reader of that notation, so no
// check of the decoder (an inverted byte, a checksum) is computed the decoder's way.
#include "Irsimsend.h"
#include "TempDir.h"
#include "protocols/Decode.h"
#include "signal/Durations.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <map>
#include <random>
#include <string_view>

namespace tavrel {
namespace {

constexpr int kCodes = 200;

using Values = std::map<std::string, std::uint64_t>;

// IRP bit fields: a comma-separated list of fields, each an expression with a width and an
// optional offset: "~F:1:6" is bit 6 of F's complement, "(D^S^F):8" the low byte of an xor.
class IrpFields {
public:
    IrpFields(std::string_view text, const Values& values)
        : text_(text)
        , values_(values)
    {
    }

    // The bits the fields send, in order, each field least or most significant bit first.
    std::vector<bool> bits(bool lsbFirst)
    {
        std::vector<bool> sent;
        do {
            const Field field = term();
            EXPECT_GT(field.width, 0) << "a field without a width in " << text_;
            for (int i = 0; i < field.width; ++i) {
                const int bit = lsbFirst ? i : field.width - 1 - i;
                sent.push_back(((field.value >> bit) & 1u) != 0);
            }
        } while (take(','));
        EXPECT_EQ(at_, text_.size()) << text_;
        return sent;
    }

    // The value of the whole text as one expression.
    std::uint64_t value()
    {
        const std::uint64_t v = expression();
        EXPECT_EQ(at_, text_.size()) << text_;
        return v;
    }

private:
    struct Field {
        std::uint64_t value = 0;
        int width = 0; // 0: no width given
    };

    bool take(char c)
    {
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }

    bool at(int (*kind)(int)) const
    {
        return at_ < text_.size() && kind(static_cast<unsigned char>(text_[at_])) != 0;
    }

    std::uint64_t number()
    {
        std::uint64_t v = 0;
        while (at(isdigit))
            v = v * 10 + static_cast<std::uint64_t>(text_[at_++] - '0');
        return v;
    }

    std::uint64_t expression()
    {
        std::uint64_t v = term().value;
        while (take('^'))
            v ^= term().value;
        return v;
    }

    Field term()
    {
        const bool complement = take('~');
        std::uint64_t v = primary();
        if (complement)
            v = ~v;
        Field field{v, 0};
        if (take(':')) {
            field.width = static_cast<int>(number());
            const std::uint64_t offset = take(':') ? number() : 0;
            field.value = (v >> offset) & ((std::uint64_t{1} << field.width) - 1);
        }
        return field;
    }

    std::uint64_t primary()
    {
        if (take('(')) {
            const std::uint64_t v = expression();
            EXPECT_TRUE(take(')')) << text_;
            return v;
        }
        if (at(isdigit))
            return number();
        std::string name;
        while (at(isalnum))
            name += text_[at_++];
        const auto found = values_.find(name);
        EXPECT_NE(found, values_.end()) << "no value for \"" << name << "\" in " << text_;
        return found == values_.end() ? 0 : found->second;
    }

    std::string_view text_;
    const Values& values_;
    std::size_t at_ = 0;
};

struct Param {
    const char* name;
    std::uint64_t count;            // the values 0 .. count - 1
    const char* fallback = nullptr; // the definition's default, which a decode leaves out
};

struct Protocol {
    const char* name;
    std::string timing; // the remote's lines besides name, bits, gap and codes
    std::uint32_t hz;
    bool msbFirst;
    std::vector<Param> params; // in the order a decode lists them
    std::vector<std::pair<const char*, const char*>> definitions; // values worked out first
    const char* fields; // the frame's data as the definition writes it
    std::function<bool(const Values&)> claimedElsewhere = nullptr; // another protocol's values
};

// A code's bits in the order sent, as LIRC's code number (the first bit sent highest).
struct Rendered {
    std::uint64_t code = 0;
    int bits = 0;
    Decode decode;
};

Rendered render(const Protocol& protocol, Values values)
{
    for (const auto& [name, expression] : protocol.definitions)
        values[name] = IrpFields(expression, values).value();
    Rendered rendered;
    for (const bool bit : IrpFields(protocol.fields, values).bits(!protocol.msbFirst)) {
        rendered.code = rendered.code << 1 | (bit ? 1u : 0u);
        ++rendered.bits;
    }
    return rendered;
}

// Random values in each parameter's range (a parameter with a default takes it one time in
// four), and the decode they should give.
Rendered draw(const Protocol& protocol, std::mt19937& random)
{
    Values values;
    Decode want{protocol.name, {}};
    do {
        values.clear();
        want.params.clear();
        for (const Param& param : protocol.params) {
            std::uint64_t v = random() % param.count;
            bool isDefault = false;
            if (param.fallback != nullptr) {
                const std::uint64_t fallback = IrpFields(param.fallback, values).value();
                if (random() % 4 == 0)
                    v = fallback;
                isDefault = v == fallback;
            }
            values[param.name] = v;
            if (!isDefault)
                want.params.emplace_back(param.name, static_cast<std::uint32_t>(v));
        }
    } while (protocol.claimedElsewhere && protocol.claimedElsewhere(values));
    Rendered rendered = render(protocol, values);
    rendered.decode = want;
    return rendered;
}

std::vector<Protocol> protocols()
{
    const std::string nec = "  one 564 1692\n  zero 564 564\n  ptrail 564\n";
    const std::string sharp = "  flags SPACE_ENC\n  one 264 1848\n  zero 264 792\n  ptrail 264\n";
    const std::string sony =
        "  flags SPACE_ENC\n  header 2400 600\n  one 1200 600\n  zero 600 600\n";
    const std::string kaseikyo =
        "  flags SPACE_ENC\n  header 3456 1728\n  one 432 1296\n  zero 432 432\n  ptrail 432\n";
    const std::string rc6 = "  flags RC6\n  header 2664 888\n  one 444 444\n  zero 444 444\n";
    const std::vector<Param> necParams = {{"D", 256}, {"S", 256, "~D:8"}, {"F", 256}};
    const std::vector<Param> necxParams = {{"D", 256}, {"S", 256}, {"F", 256}};
    return {
        {"NEC1",
         "  flags SPACE_ENC\n  header 9024 4512\n" + nec,
         38400,
         false,
         necParams,
         {},
         "D:8,S:8,F:8,~F:8"},
        {"NECx1",
         "  flags SPACE_ENC\n  header 4512 4512\n" + nec,
         38400,
         false,
         necxParams,
         {},
         "D:8,S:8,F:8,~F:8"},
        {"Sony12", sony, 40000, false, {{"D", 32}, {"F", 128}}, {}, "F:7,D:5"},
        {"Sony15", sony, 40000, false, {{"D", 256}, {"F", 128}}, {}, "F:7,D:8"},
        {"Sony20", sony, 40000, false, {{"D", 32}, {"S", 256}, {"F", 128}}, {}, "F:7,D:5,S:8"},
        {"JVC",
         "  flags SPACE_ENC\n  header 8400 4200\n  one 525 1575\n  zero 525 525\n  ptrail 525\n",
         38000,
         false,
         {{"D", 256}, {"F", 256}},
         {},
         "D:8,F:8"},
        {"Panasonic",
         kaseikyo,
         37000,
         false,
         {{"D", 256}, {"S", 256}, {"F", 256}},
         {},
         "2:8,32:8,D:8,S:8,F:8,(D^S^F):8"},
        // The last byte is the xor of the three before it (X and D, S, F), nibble by nibble.
        {"Kaseikyo",
         kaseikyo,
         37000,
         false,
         {{"M", 256}, {"N", 256}, {"D", 16}, {"S", 256}, {"F", 256}},
         {{"X", "M:4:0^M:4:4^N:4:0^N:4:4"}},
         "M:8,N:8,X:4,D:4,S:8,F:8,(X^S:4:0^F:4:0):4,(D^S:4:4^F:4:4):4",
         [](const Values& v) { return v.at("M") == 2 && v.at("N") == 32; }}, // Panasonic
        {"Sharp", sharp, 38000, false, {{"D", 32}, {"F", 256}}, {}, "D:5,F:8,1:2"},
        {"Denon", sharp, 38000, false, {{"D", 32}, {"F", 256}}, {}, "D:5,F:8,0:2"},
        {"RCA",
         "  flags SPACE_ENC\n  header 3680 3680\n  one 460 1840\n  zero 460 920\n  ptrail 460\n",
         58000,
         true,
         {{"D", 16}, {"F", 256}},
         {},
         "D:4,F:8,~D:4,~F:8"},
        // RC5's start bit is the remote's lead pulse.
        {"RC5",
         "  flags RC5\n  one 889 889\n  zero 889 889\n  plead 889\n",
         36000,
         true,
         {{"D", 32}, {"F", 128}, {"T", 2}},
         {},
         "~F:1:6,T:1,D:5,F:6"},
        // RC6: the leader is the header; remote() marks the trailer bit for doubling.
        {"RC6", rc6, 36000, true, {{"D", 256}, {"F", 256}, {"T", 2}}, {}, "1:1,0:3,T:1,D:8,F:8"},
        {"RC6-6-32",
         rc6,
         36000,
         true,
         {{"D", 256}, {"S", 256}, {"F", 65536}, {"T", 2}},
         {},
         "1:1,6:3,T:1,D:8,S:8,F:16",
         [](const Values& v) { return v.at("D") == 128; }}, // MCE
        {"MCE",
         rc6,
         36000,
         true,
         {{"D", 128}, {"S", 256}, {"F", 256}, {"T", 2}},
         {},
         "1:1,6:3,0:1,128:8,S:8,T:1,D:7,F:8"},
    };
}

const Protocol& protocolNamed(std::string_view name)
{
    static const std::vector<Protocol> all = protocols();
    for (const Protocol& protocol : all)
        if (protocol.name == name)
            return protocol;
    std::abort();
}

// The definitions as evaluated here give codes as remotes' files publish them.
TEST(DecodeRendered, theDefinitionsGiveWellKnownCodes)
{
    struct Case {
        const char* protocol;
        Values values;
        std::uint64_t code;
        int bits;
    };
    const std::vector<Case> cases = {
        {"NEC1", {{"D", 4}, {"S", 251}, {"F", 8}}, 0x20DF10EF, 32},           // a TV's power
        {"Sony12", {{"D", 1}, {"F", 21}}, 0xA90, 12},                         // a TV's power
        {"Panasonic", {{"D", 128}, {"S", 0}, {"F", 61}}, 0x40040100BCBD, 48}, // a TV's power
        {"RC5", {{"D", 0}, {"F", 12}, {"T", 0}}, 0x100C, 13},                 // a TV's standby
        {"RC5", {{"D", 0}, {"F", 1}, {"T", 0}}, 0x1001, 13},                  // a TV's digit 1
    };
    for (const Case& c : cases) {
        const Rendered rendered = render(protocolNamed(c.protocol), c.values);
        EXPECT_EQ(rendered.code, c.code) << c.protocol;
        EXPECT_EQ(rendered.bits, c.bits) << c.protocol;
    }
}

// The blocks of codes of `bits` bits each (LIRC's code numbers: the first bit sent highest)
// as irsimsend sends them from a remote of the protocol's timing, encoded as the converter
// encodes.
std::vector<SignalBlock> sendAll(const test::TempDir& dir, const Protocol& protocol, int bits,
                                 const std::vector<std::uint64_t>& codes)
{
    char number[64];
    std::string conf = "begin remote\n  name TEST\n  bits " + std::to_string(bits) + "\n" +
                       protocol.timing + "  gap 100000\n  frequency " +
                       std::to_string(protocol.hz) + "\n";
    // LIRC's RC6 remotes write each bit inverted (a 1 is a space then a pulse), and a mask
    // marks the trailer bit, the fifth sent, as one of double length.
    const bool rc6 = protocol.timing.find("RC6") != std::string::npos;
    if (rc6) {
        std::snprintf(number, sizeof number, "  rc6_mask 0x%llX\n", 1ull << (bits - 5));
        conf += number;
    }
    conf += "  begin codes\n";
    const std::uint64_t allBits = (std::uint64_t{1} << bits) - 1;
    for (std::size_t k = 0; k < codes.size(); ++k) {
        std::snprintf(number, sizeof number, "    K%zu 0x%llX\n", k,
                      static_cast<unsigned long long>(rc6 ? codes[k] ^ allBits : codes[k]));
        conf += number;
    }
    conf += "  end codes\nend remote\n";

    std::vector<SignalBlock> blocks;
    for (const Durations& durations : test::irsimsend(dir, conf, 90000))
        blocks.push_back(
            encodeBlock(carrierByteForHz(protocol.hz), test::pairsOf(durations)).block);
    EXPECT_EQ(blocks.size(), codes.size()) << protocol.name;
    return blocks;
}

TEST(DecodeRendered, everyProtocolDecodesBackToTheNumbersItWasMadeFrom)
{
    test::TempDir dir;
    std::mt19937 random(2026);
    for (const Protocol& protocol : protocols()) {
        std::vector<Rendered> made;
        std::vector<std::uint64_t> codes;
        for (int k = 0; k < kCodes; ++k) {
            made.push_back(draw(protocol, random));
            codes.push_back(made.back().code);
        }
        const std::vector<SignalBlock> sent = sendAll(dir, protocol, made[0].bits, codes);
        ASSERT_EQ(sent.size(), made.size()) << protocol.name;
        int wrong = 0;
        for (std::size_t k = 0; k < sent.size(); ++k) {
            const std::vector<Decode> decodes = decodeBlock(sent[k]);
            if (decodes != std::vector<Decode>{made[k].decode} && wrong++ < 3)
                ADD_FAILURE() << protocol.name << " code " << k << ": want "
                              << made[k].decode.text() << ", got "
                              << (decodes.empty() ? "nothing" : decodes[0].text());
        }
        EXPECT_EQ(wrong, 0) << protocol.name;
    }
}

// A frame one bit longer or shorter than its protocol's, followed by its gap, is that
// protocol's no more, nor any other of these: the codes above with a bit added after the last
// (a random one) or the last bit left out. (Such a frame may be another protocol's of the
// table: Sharp's timing with 16 bits is Mitsubishi's frame, RC5's with 14 RC5-7F's.)
TEST(DecodeRendered, aFrameWithABitTooManyOrTooFewIsNoProtocol)
{
    test::TempDir dir;
    std::mt19937 random(7);
    for (const Protocol& protocol : protocols())
        for (const int extra : {1, -1}) {
            std::vector<std::uint64_t> codes;
            int bits = 0;
            for (int k = 0; k < kCodes / 4; ++k) {
                const Rendered made = draw(protocol, random);
                codes.push_back(extra > 0 ? made.code << 1 | (random() & 1u) : made.code >> 1);
                bits = made.bits + extra;
            }
            int decoded = 0;
            for (const SignalBlock& block : sendAll(dir, protocol, bits, codes)) {
                std::vector<Decode> decodes = decodeBlock(block);
                std::erase_if(decodes, [](const Decode& decode) {
                    const std::vector<Protocol> all = protocols();
                    return std::none_of(all.begin(), all.end(), [&](const Protocol& p) {
                        return decode.protocol == p.name;
                    });
                });
                if (!decodes.empty() && decoded++ < 3)
                    ADD_FAILURE() << protocol.name << " with " << bits
                                  << " bits: " << decodes[0].text();
            }
            EXPECT_EQ(decoded, 0) << protocol.name << " with " << bits << " bits";
        }
}

} // namespace
} // namespace tavrel
