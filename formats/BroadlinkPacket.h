// Broadlink's IR packets and the base64 text they are kept in: byte 0 the type (0x26 for
// infrared), byte 1 a repeat count, bytes 2-3 the length of the durations (little-endian),
// then each duration in ticks of 269/8192 ms, one byte, or 0x00 and two bytes (big-endian)
// for 256 ticks and more. The "00 0D 05" that ends a learned code is its gap, 3333 ticks.
#pragma once

#include "signal/Durations.h"
#include "signal/IrSignal.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel {

inline constexpr std::uint8_t kBroadlinkInfrared = 0x26;
inline constexpr Period kBroadlinkTick{269000, 8192}; // 32.84 us

// The bytes of standard base64 text ('=' padding optional); empty when it is not base64.
std::optional<std::vector<std::uint8_t>> base64Bytes(std::string_view text);
std::string base64Text(std::span<const std::uint8_t> bytes);

// The durations of an infrared packet in microseconds, pulse first; zero bytes after the
// durations (the packet's padding) are passed over. Empty with `why` set for a packet of
// another type (RF), one cut short, or one whose durations do not parse.
std::optional<std::vector<std::uint32_t>> packetDurations(std::span<const std::uint8_t> packet,
                                                          std::string& why);

// An infrared packet holding `micros` (pulse first), sent once, each duration the fewest ticks
// that give its units back; `capped` tells whether one had to be held at 65535 ticks.
std::vector<std::uint8_t> infraredPacket(std::span<const std::uint32_t> micros, bool& capped);

// The signal of an infrared packet, its carrier not stated (a packet names none); empty with
// `why` set where the packet holds no infrared code.
std::optional<IrSignal> broadlinkSignal(std::span<const std::uint8_t> packet, std::string& why);

// The note an import of Broadlink codes gives once.
inline constexpr std::string_view kBroadlinkCarrierNote =
    "Broadlink codes name no carrier: stored as 38 kHz";

} // namespace tavrel
