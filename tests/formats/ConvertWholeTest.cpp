// A conversion between formats keeps every code whole: the packets of a real air
// conditioner's SmartIR file (220 pairs each, far beyond a library record) written in every
// format Tavrel writes and read back hold every duration, each as the Broadlink packet format
// defines it (ticks of 269/8192 ms) within what the written format can state.
#include "formats/Broadlink.h"
#include "formats/FormatTesting.h"
#include "formats/Registry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace tavrel {
namespace {

// Standard base64, as the file holds it.
std::vector<std::uint8_t> base64(const std::string& text)
{
    static const std::string digits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<std::uint8_t> bytes;
    std::uint32_t bits = 0;
    int count = 0;
    for (const char c : text) {
        const std::size_t value = digits.find(c);
        if (value == std::string::npos)
            continue; // '=' padding
        bits = bits << 6 | static_cast<std::uint32_t>(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes.push_back(static_cast<std::uint8_t>(bits >> count & 0xFF));
        }
    }
    return bytes;
}

// A packet's durations by the format's definition: type 0x26, a repeat byte, the length of
// the durations (two bytes, little-endian), then each duration one byte of ticks, or 0x00 and
// two bytes (big-endian); a tick is 269/8192 ms.
std::vector<double> packetMicros(const std::vector<std::uint8_t>& packet)
{
    EXPECT_EQ(packet.at(0), 0x26);
    const std::size_t length = packet.at(2) | std::size_t{packet.at(3)} << 8;
    std::vector<double> micros;
    for (std::size_t i = 4; i < 4 + length; ++i) {
        std::uint32_t ticks = packet.at(i);
        if (ticks == 0) {
            ticks = std::uint32_t{packet.at(i + 1)} << 8 | packet.at(i + 2);
            i += 2;
        }
        micros.push_back(ticks * 269000.0 / 8192.0);
    }
    return micros;
}

TEST(ConvertWhole, aRealAirConditionersCodesComeBackWholeFromEveryFormat)
{
    const std::string file = test::dataFile("broadlink/smartir-panasonic-1020-excerpt.json");
    std::vector<std::vector<double>> want;
    // Every packet under "commands", however deep its modes nest, in the file's order.
    const auto walk = [&want](const auto& self, const nlohmann::ordered_json& value) -> void {
        if (value.is_string())
            want.push_back(packetMicros(base64(value.get<std::string>())));
        else
            for (const auto& member : value)
                self(self, member);
    };
    walk(walk, nlohmann::ordered_json::parse(file)["commands"]);
    ASSERT_EQ(want.size(), 3u);
    ASSERT_GT(want[0].size(), kRecordElements); // twice what a record holds

    const ImportResult read = readBroadlink(file, "1020.json");
    ASSERT_FALSE(read.fileError) << *read.fileError;
    ASSERT_EQ(read.codes.size(), want.size());
    std::vector<ExportCode> codes;
    for (const NamedSignal& code : read.codes)
        codes.push_back({code.signal, code.name, codes.size() + 1, "code"});

    for (const Format& format : formats()) {
        if (!serves(format, FormatUse::Export) || !serves(format, FormatUse::Import))
            continue;
        const ExportResult written = format.write(codes, {});
        const ImportResult back = format.read(written.text, "back", nullptr);
        ASSERT_FALSE(back.fileError) << format.id << ": " << *back.fileError;
        ASSERT_EQ(back.codes.size(), want.size()) << format.id;
        // What a format can state: whole microseconds, or whole periods of the carrier it
        // writes (38 kHz where the packet names none), or whole ticks.
        const double slack = format.id == "mode2" || format.id == "flipper" || format.id == "lirc"
                                 ? 0.5
                                 : 1e6 / 38000 / 2 + 0.5;
        for (std::size_t k = 0; k < want.size(); ++k) {
            const Durations got = sentDurations(back.codes[k].signal);
            ASSERT_EQ(got.size(), want[k].size()) << format.id << " code " << k;
            for (std::size_t i = 0; i < got.size(); ++i)
                ASSERT_LE(std::abs(got[i] - want[k][i]), slack)
                    << format.id << " code " << k << " duration " << i;
        }
    }
}

} // namespace
} // namespace tavrel
