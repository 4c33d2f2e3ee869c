#include "formats/BroadlinkPacket.h"

#include "formats/Runs.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace tavrel {

namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::size_t kHeadBytes = 4;
constexpr std::uint32_t kLargestTicks = 0xFFFF;

int sextetOf(char c)
{
    static const std::array<signed char, 256> table = [] {
        std::array<signed char, 256> t{};
        t.fill(-1);
        for (std::size_t i = 0; i < kAlphabet.size(); ++i)
            t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
        return t;
    }();
    return table[static_cast<unsigned char>(c)];
}

std::string hexByte(std::uint8_t byte)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(byte));
    return text;
}

} // namespace

std::optional<std::vector<std::uint8_t>> base64Bytes(std::string_view text)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() * 3 / 4);
    std::uint32_t bits = 0;
    int held = 0;
    std::size_t quad = 0; // the data characters of the current group of four
    std::size_t pads = 0; // the '=' since the last of them
    bool any = false;
    for (const char c : text) {
        if (c == '=') {
            if (quad >= 2 && quad + ++pads >= 4)
                break; // a complete padding: nothing after it is read
            continue;
        }
        const int sextet = sextetOf(c);
        if (sextet < 0)
            continue; // a blank, a line break or any other character is passed over
        any = true;
        pads = 0;
        quad = (quad + 1) % 4;
        bits = (bits << 6) | static_cast<std::uint32_t>(sextet);
        held += 6;
        if (held >= 8) {
            held -= 8;
            bytes.push_back(static_cast<std::uint8_t>(bits >> held));
        }
    }
    if (!any || quad == 1)
        return std::nullopt;
    return bytes;
}

bool isPlainBase64(std::string_view text)
{
    std::size_t data = text.size();
    while (data > 0 && text.size() - data < 2 && text[data - 1] == '=')
        --data;
    return data > 0 && data % 4 != 1 &&
           std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(data),
                       [](char c) { return sextetOf(c) >= 0; });
}

std::string base64Text(std::span<const std::uint8_t> bytes)
{
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t bits = std::uint32_t{bytes[i]} << 16;
        if (n > 1)
            bits |= std::uint32_t{bytes[i + 1]} << 8;
        if (n > 2)
            bits |= bytes[i + 2];
        for (std::size_t k = 0; k < 4; ++k)
            text += k <= n ? kAlphabet[(bits >> (18 - 6 * k)) & 0x3F] : '=';
    }
    return text;
}

std::optional<std::vector<std::uint32_t>> packetDurations(std::span<const std::uint8_t> packet,
                                                          std::string& why)
{
    if (packet.size() < kHeadBytes) {
        why = "a packet of " + std::to_string(packet.size()) + " bytes, shorter than its head";
        return std::nullopt;
    }
    if (packet[0] != kBroadlinkInfrared) {
        why = packet[0] == 0xB2 ? "an RF packet (433 MHz), not infrared"
              : packet[0] == 0xD7
                  ? "an RF packet (315 MHz), not infrared"
                  : "not a Broadlink infrared packet (type " + hexByte(packet[0]) + ")";
        return std::nullopt;
    }
    const std::size_t length = packet[2] | std::size_t{packet[3]} << 8;
    if (kHeadBytes + length > packet.size()) {
        why = "its head gives " + std::to_string(length) + " bytes of durations, it holds " +
              std::to_string(packet.size() - kHeadBytes);
        return std::nullopt;
    }
    const auto data = packet.subspan(kHeadBytes, length);
    std::vector<std::uint32_t> micros;
    micros.reserve(data.size());
    for (std::size_t i = 0; i < data.size(); ++i) {
        std::uint32_t ticks = data[i];
        if (ticks == 0) {
            if (i + 2 < data.size())
                ticks = std::uint32_t{data[i + 1]} << 8 | data[i + 2];
            if (ticks == 0) {
                // The padding after the durations, or a zero that starts no duration.
                if (std::any_of(data.begin() + static_cast<std::ptrdiff_t>(i), data.end(),
                                [](std::uint8_t b) { return b != 0; })) {
                    why = "byte " + std::to_string(kHeadBytes + i) +
                          " is a zero that starts no duration";
                    return std::nullopt;
                }
                break;
            }
            i += 2;
        }
        micros.push_back(periodsToMicros(ticks, kBroadlinkTick));
    }
    if (micros.empty()) {
        why = "a packet without durations";
        return std::nullopt;
    }
    return micros;
}

std::optional<IrSignal> broadlinkSignal(std::span<const std::uint8_t> packet, std::string& why)
{
    const auto micros = packetDurations(packet, why);
    if (!micros)
        return std::nullopt;
    IrSignal signal;
    signal.intro = joinedDurations(*micros);
    return signal;
}

std::vector<std::uint8_t> infraredPacket(std::span<const std::uint32_t> micros, bool& capped,
                                         bool nearest)
{
    std::vector<std::uint8_t> packet = {kBroadlinkInfrared, 0, 0, 0};
    capped = false;
    for (const std::uint32_t duration : micros) {
        std::uint64_t ticks =
            nearest ? (std::uint64_t{duration} * kBroadlinkTick.den + kBroadlinkTick.num / 2) /
                          kBroadlinkTick.num
                    : periodsForMicros(duration, kBroadlinkTick);
        if (ticks > kLargestTicks) {
            capped = true;
            ticks = kLargestTicks;
        }
        if (ticks == 0)
            continue; // a packet holds no duration of 0
        if (ticks < 256) {
            packet.push_back(static_cast<std::uint8_t>(ticks));
        } else {
            packet.push_back(0);
            packet.push_back(static_cast<std::uint8_t>(ticks >> 8));
            packet.push_back(static_cast<std::uint8_t>(ticks & 0xFF));
        }
    }
    const std::size_t length = packet.size() - kHeadBytes;
    packet[2] = static_cast<std::uint8_t>(length & 0xFF);
    packet[3] = static_cast<std::uint8_t>(length >> 8);
    // A learned code ends with its 3333-tick gap, 00 0D 05; any other ends with 0D 05 after its
    // durations, as SmartIR's converted codes do.
    const std::array<std::uint8_t, 3> learnedEnd = {0x00, 0x0D, 0x05};
    if (length < learnedEnd.size() ||
        !std::equal(learnedEnd.begin(), learnedEnd.end(), packet.end() - 3)) {
        packet.push_back(0x0D);
        packet.push_back(0x05);
    }
    // Zero bytes to a whole 16-byte block, with the 4 bytes the device puts before a packet.
    packet.resize((packet.size() + 4 + 15) / 16 * 16 - 4, 0);
    return packet;
}

std::string quotedValue(std::string_view text)
{
    constexpr std::size_t kShown = 40;
    std::size_t shown = std::min(text.size(), kShown);
    while (shown < text.size() && shown > 0 &&
           (static_cast<unsigned char>(text[shown]) & 0xC0) == 0x80)
        --shown; // not into a UTF-8 character
    std::string out = "\"";
    for (const char c : text.substr(0, shown)) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned>(c));
            out += hex;
        } else {
            out += c;
        }
    }
    return out + (shown < text.size() ? "...\"" : "\"");
}

std::string broadlinkText(std::span<const std::uint32_t> runs, bool& capped, bool nearest)
{
    return base64Text(infraredPacket(runs, capped, nearest));
}

void CarrierNote::take(const ExportCode& code)
{
    const std::optional<std::uint32_t> carrier = code.signal.carrierHz;
    if (!carrier || heldCarrier(*carrier).byte == heldCarrier(kUnstatedCarrierHz).byte)
        return;
    const std::uint32_t hz = *carrier;
    if (count_++ == 0) {
        first_ = code.label;
        firstHz_ = lowestHz_ = highestHz_ = hz;
    }
    lowestHz_ = std::min(lowestHz_, hz);
    highestHz_ = std::max(highestHz_, hz);
}

void CarrierNote::finish(ExportResult& out) const
{
    if (count_ == 0)
        return;
    if (count_ == 1) {
        out.notes.push_back(first_ + ": its carrier of " + std::to_string(firstHz_) +
                            " Hz is not written: a Broadlink packet names none");
        return;
    }
    const std::string range = lowestHz_ == highestHz_ ? std::to_string(lowestHz_) + " Hz"
                                                      : std::to_string(lowestHz_) + " to " +
                                                            std::to_string(highestHz_) + " Hz";
    out.notes.push_back(first_ + " and " + std::to_string(count_ - 1) +
                        " more codes: their carriers (" + range +
                        ") are not written: a Broadlink packet names none");
}

void NoteList::add(ImportResult& result, std::size_t line, std::string reason)
{
    if (result.notes.size() < kMaxNotes)
        result.notes.push_back({line, std::move(reason)});
    else
        ++more_;
}

void NoteList::finish(ImportResult& result) const
{
    if (more_ > 0)
        result.notes.push_back(
            {0, "and " + std::to_string(more_) + " more entries that are no code or were changed"});
}

} // namespace tavrel
