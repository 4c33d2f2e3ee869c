// Codes rendered by an independent engine decode back to the numbers they were made from:
// for each protocol, a LIRC remote with hundreds of codes of random parameters, sent to
// pulses and spaces by LIRC's irsimsend, encoded as the converter encodes, and decoded.
#include "Irsimsend.h"
#include "TempDir.h"
#include "protocols/Decode.h"
#include "signal/Durations.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <random>

namespace tavrel {
namespace {

constexpr int kCodes = 200;

// Bits in the order they are sent, for a remote whose codes go out most significant first.
struct Bits {
    std::vector<bool> sent;
    void add(std::uint32_t value, int count, bool lsbFirst)
    {
        for (int i = 0; i < count; ++i) {
            const int bit = lsbFirst ? i : count - 1 - i;
            sent.push_back(((value >> bit) & 1u) != 0);
        }
    }
    std::uint64_t code() const
    {
        std::uint64_t value = 0;
        for (bool b : sent)
            value = value << 1 | (b ? 1u : 0u);
        return value;
    }
};

struct Rendered {
    std::uint64_t code;
    Decode decode;
};

struct Protocol {
    const char* name;
    std::string timing; // the remote's lines besides name, bits, gap and codes
    int bits;
    std::uint32_t hz;
    std::function<Rendered(std::mt19937&)> make;
};

std::uint32_t any(std::mt19937& random, std::uint32_t below)
{
    return static_cast<std::uint32_t>(random() % below);
}

// NEC1 and NECx1 frames: D, S, F, ~F, least significant bit first.
Rendered necCode(std::mt19937& random, const char* protocol, bool extended)
{
    const std::uint32_t d = any(random, 256), f = any(random, 256);
    const std::uint32_t s = random() % 4 == 0 ? 255 - d : any(random, 256);
    Bits bits;
    for (std::uint32_t byte : {d, s, f, ~f & 0xFFu})
        bits.add(byte, 8, true);
    Decode want{protocol, {{"D", d}}};
    if (extended || s != 255 - d)
        want.params.emplace_back("S", s);
    want.params.emplace_back("F", f);
    return {bits.code(), want};
}

// Sony frames: F:7, D:5 or 8, and for Sony20 S:8, least significant bit first.
Rendered sonyCode(std::mt19937& random, const char* protocol, int deviceBits, bool subdevice)
{
    const std::uint32_t f = any(random, 128), d = any(random, 1u << deviceBits);
    Bits bits;
    bits.add(f, 7, true);
    bits.add(d, deviceBits, true);
    Decode want{protocol, {{"D", d}}};
    if (subdevice) {
        const std::uint32_t s = any(random, 256);
        bits.add(s, 8, true);
        want.params.emplace_back("S", s);
    }
    want.params.emplace_back("F", f);
    return {bits.code(), want};
}

// Sharp and Denon frames: D:5, F:8 and the two check bits that tell them apart.
Rendered sharpDenonCode(std::mt19937& random, const char* protocol, std::uint32_t check)
{
    const std::uint32_t d = any(random, 32), f = any(random, 256);
    Bits bits;
    bits.add(d, 5, true);
    bits.add(f, 8, true);
    bits.add(check, 2, true);
    return {bits.code(), {protocol, {{"D", d}, {"F", f}}}};
}

std::vector<Protocol> protocols()
{
    const std::string nec = "  one 564 1692\n  zero 564 564\n  ptrail 564\n";
    const std::string sharp = "  one 264 1848\n  zero 264 792\n  ptrail 264\n";
    const std::string sony =
        "  flags SPACE_ENC\n  header 2400 600\n  one 1200 600\n  zero 600 600\n";
    const std::string kaseikyo =
        "  header 3456 1728\n  one 432 1296\n  zero 432 432\n  ptrail 432\n";
    return {
        {"NEC1", "  flags SPACE_ENC\n  header 9024 4512\n" + nec, 32, 38400,
         [](std::mt19937& r) { return necCode(r, "NEC1", false); }},
        {"NECx1", "  flags SPACE_ENC\n  header 4512 4512\n" + nec, 32, 38400,
         [](std::mt19937& r) { return necCode(r, "NECx1", true); }},
        {"Sony12", sony, 12, 40000,
         [](std::mt19937& r) { return sonyCode(r, "Sony12", 5, false); }},
        {"Sony15", sony, 15, 40000,
         [](std::mt19937& r) { return sonyCode(r, "Sony15", 8, false); }},
        {"Sony20", sony, 20, 40000, [](std::mt19937& r) { return sonyCode(r, "Sony20", 5, true); }},
        {"JVC",
         "  flags SPACE_ENC\n  header 8400 4200\n  one 525 1575\n  zero 525 525\n  ptrail 525\n",
         16, 38000,
         [](std::mt19937& r) {
             const std::uint32_t d = any(r, 256), f = any(r, 256);
             Bits bits;
             bits.add(d, 8, true);
             bits.add(f, 8, true);
             return Rendered{bits.code(), {"JVC", {{"D", d}, {"F", f}}}};
         }},
        {"Panasonic", "  flags SPACE_ENC\n" + kaseikyo, 48, 37000,
         [](std::mt19937& r) {
             const std::uint32_t d = any(r, 256), s = any(r, 256), f = any(r, 256);
             Bits bits;
             for (std::uint32_t byte : {2u, 32u, d, s, f, d ^ s ^ f})
                 bits.add(byte, 8, true);
             return Rendered{bits.code(), {"Panasonic", {{"D", d}, {"S", s}, {"F", f}}}};
         }},
        {"Kaseikyo", "  flags SPACE_ENC\n" + kaseikyo, 48, 37000,
         [](std::mt19937& r) {
             std::uint32_t m = any(r, 256), n = any(r, 256);
             if (m == 2 && n == 32)
                 n = 33;
             const std::uint32_t d = any(r, 16), s = any(r, 256), f = any(r, 256);
             const std::uint32_t x = (m ^ (m >> 4) ^ n ^ (n >> 4)) & 0xF;
             const std::uint32_t third = d << 4 | x;
             Bits bits;
             for (std::uint32_t byte : {m, n, third, s, f, third ^ s ^ f})
                 bits.add(byte, 8, true);
             return Rendered{bits.code(),
                             {"Kaseikyo", {{"M", m}, {"N", n}, {"D", d}, {"S", s}, {"F", f}}}};
         }},
        {"Sharp", "  flags SPACE_ENC\n" + sharp, 15, 38000,
         [](std::mt19937& r) { return sharpDenonCode(r, "Sharp", 1); }},
        {"Denon", "  flags SPACE_ENC\n" + sharp, 15, 38000,
         [](std::mt19937& r) { return sharpDenonCode(r, "Denon", 0); }},
        {"RCA",
         "  flags SPACE_ENC\n  header 3680 3680\n  one 460 1840\n  zero 460 920\n  ptrail 460\n",
         24, 58000,
         [](std::mt19937& r) {
             const std::uint32_t d = any(r, 16), f = any(r, 256);
             Bits bits;
             bits.add(d, 4, false);
             bits.add(f, 8, false);
             bits.add(~d & 0xFu, 4, false);
             bits.add(~f & 0xFFu, 8, false);
             return Rendered{bits.code(), {"RCA", {{"D", d}, {"F", f}}}};
         }},
        // RC5: the start bit is the lead pulse; then ~F bit 6, T, D:5, F:6.
        {"RC5", "  flags RC5\n  one 889 889\n  zero 889 889\n  plead 889\n", 13, 36000,
         [](std::mt19937& r) {
             const std::uint32_t d = any(r, 32), f = any(r, 128), t = any(r, 2);
             Bits bits;
             bits.add(f < 64 ? 1 : 0, 1, false);
             bits.add(t, 1, false);
             bits.add(d, 5, false);
             bits.add(f & 63, 6, false);
             return Rendered{bits.code(), {"RC5", {{"D", d}, {"F", f}, {"T", t}}}};
         }},
        // RC6 mode 0: start bit, mode 000, the double-length trailer T, D:8, F:8.
        {"RC6",
         "  flags RC6\n  header 2664 888\n  one 444 444\n  zero 444 444\n"
         "  rc6_mask 0x10000\n",
         21, 36000,
         [](std::mt19937& r) {
             const std::uint32_t d = any(r, 256), f = any(r, 256), t = any(r, 2);
             Bits bits;
             bits.add(1, 1, false);
             bits.add(0, 3, false);
             bits.add(t, 1, false);
             bits.add(d, 8, false);
             bits.add(f, 8, false);
             return Rendered{bits.code(), {"RC6", {{"D", d}, {"F", f}, {"T", t}}}};
         }},
        // RC6-6-32: mode 110, then D:8, S:8, F:16 (with D=128 it is MCE, tested apart).
        {"RC6-6-32",
         "  flags RC6\n  header 2664 888\n  one 444 444\n  zero 444 444\n"
         "  rc6_mask 0x100000000\n",
         37, 36000,
         [](std::mt19937& r) {
             std::uint32_t d = any(r, 256);
             if (d == 128)
                 d = 127;
             const std::uint32_t s = any(r, 256), f = any(r, 65536), t = any(r, 2);
             Bits bits;
             bits.add(1, 1, false);
             bits.add(6, 3, false);
             bits.add(t, 1, false);
             bits.add(d, 8, false);
             bits.add(s, 8, false);
             bits.add(f, 16, false);
             return Rendered{bits.code(), {"RC6-6-32", {{"D", d}, {"S", s}, {"F", f}, {"T", t}}}};
         }},
        {"MCE",
         "  flags RC6\n  header 2664 888\n  one 444 444\n  zero 444 444\n"
         "  rc6_mask 0x100000000\n",
         37, 36000,
         [](std::mt19937& r) {
             const std::uint32_t d = any(r, 128), s = any(r, 256), f = any(r, 256), t = any(r, 2);
             Bits bits;
             bits.add(1, 1, false);
             bits.add(6, 3, false);
             bits.add(0, 1, false);
             bits.add(128, 8, false);
             bits.add(s, 8, false);
             bits.add(t, 1, false);
             bits.add(d, 7, false);
             bits.add(f, 8, false);
             return Rendered{bits.code(), {"MCE", {{"D", d}, {"S", s}, {"F", f}, {"T", t}}}};
         }},
    };
}

TEST(DecodeRendered, everyProtocolDecodesBackToTheNumbersItWasMadeFrom)
{
    test::TempDir dir;
    std::mt19937 random(2026);
    for (const Protocol& protocol : protocols()) {
        std::vector<Rendered> made;
        std::string conf = "begin remote\n  name TEST\n  bits " + std::to_string(protocol.bits) +
                           "\n" + protocol.timing + "  gap 100000\n  frequency " +
                           std::to_string(protocol.hz) + "\n  begin codes\n";
        // LIRC's RC6 remotes write each bit inverted (a 1 is a space then a pulse).
        const bool inverted = protocol.timing.find("RC6") != std::string::npos;
        const std::uint64_t allBits = (std::uint64_t{1} << protocol.bits) - 1;
        for (int k = 0; k < kCodes; ++k) {
            made.push_back(protocol.make(random));
            char line[64];
            std::snprintf(line, sizeof line, "    K%d 0x%llX\n", k,
                          static_cast<unsigned long long>(inverted ? made.back().code ^ allBits
                                                                   : made.back().code));
            conf += line;
        }
        conf += "  end codes\nend remote\n";

        const std::vector<Durations> sent = test::irsimsend(dir, conf, 90000);
        ASSERT_EQ(sent.size(), made.size()) << protocol.name;
        int wrong = 0;
        for (std::size_t k = 0; k < sent.size(); ++k) {
            const EncodedBlock block =
                encodeBlock(carrierByteForHz(protocol.hz), test::pairsOf(sent[k]));
            const std::vector<Decode> decodes = decodeBlock(block.block);
            if (decodes != std::vector<Decode>{made[k].decode} && wrong++ < 3)
                ADD_FAILURE() << protocol.name << " code " << k << ": want "
                              << made[k].decode.text() << ", got "
                              << (decodes.empty() ? "nothing" : decodes[0].text());
        }
        EXPECT_EQ(wrong, 0) << protocol.name;
    }
}

} // namespace
} // namespace tavrel
