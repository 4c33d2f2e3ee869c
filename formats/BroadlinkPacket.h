// Broadlink's IR packets and the base64 text they are kept in: byte 0 the type (0x26 for
// infrared), byte 1 a repeat count, bytes 2-3 the length of the durations (little-endian),
// then each duration in ticks of 269/8192 ms, one byte, or 0x00 and two bytes (big-endian)
// for 256 ticks and more. The "00 0D 05" that ends a learned code is its gap, 3333 ticks; a
// code made elsewhere (SmartIR's converted ones) ends with "0D 05" after its durations. Real
// packets are padded with zero bytes so that the device's 4-byte header and the packet fill
// whole 16-byte blocks.
#pragma once

#include "formats/NamedCode.h"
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

// The bytes of standard base64 text as Python's base64 decoding reads it (which Home
// Assistant and SmartIR use): characters outside the alphabet, blanks among them, are passed
// over, a complete padding ends the text, and padding left off is supplied as Home Assistant
// supplies it. Empty when no base64 is there or it ends one character into a group of four.
std::optional<std::vector<std::uint8_t>> base64Bytes(std::string_view text);
// True when `text` is base64 and nothing else: the alphabet, then at most two '='.
bool isPlainBase64(std::string_view text);
std::string base64Text(std::span<const std::uint8_t> bytes);

// The durations of an infrared packet in microseconds, pulse first; zero bytes after the
// durations (the packet's padding) are passed over. Empty with `why` set for a packet of
// another type (RF), one cut short, or one whose durations do not parse.
std::optional<std::vector<std::uint32_t>> packetDurations(std::span<const std::uint8_t> packet,
                                                          std::string& why);

// An infrared packet holding `micros` (pulse first), sent once, each duration the nearest
// count of ticks (`nearest`: a packet's ticks, read as microseconds rounded to the nearest, come
// back as they were) or the fewest ticks that give a library record's units back (a record's
// code reads back byte for byte); `capped` tells whether one had to be held at 65535 ticks. It ends
// as real packets do: with "0D 05" after the durations unless its last is 3333 ticks (the
// "00 0D 05" of a learned code), then zero bytes to a whole 16-byte block with the header.
std::vector<std::uint8_t> infraredPacket(std::span<const std::uint32_t> micros, bool& capped,
                                         bool nearest);

// The signal of an infrared packet, its carrier not stated (a packet names none); empty with
// `why` set where the packet holds no infrared code.
std::optional<IrSignal> broadlinkSignal(std::span<const std::uint8_t> packet, std::string& why);

// A value as a note quotes it: in double quotes, its first 40 bytes (whole UTF-8
// characters), control characters as \xNN, "..." after a longer one.
std::string quotedValue(std::string_view text);

// The notes of a reader, the first kMaxNotes of them kept; the rest counted, and said in one
// last note, so that a file of a million lines that are no code takes no more memory than one
// of a thousand.
class NoteList {
public:
    static constexpr std::size_t kMaxNotes = 1000;
    void add(ImportResult& result, std::size_t line, std::string reason);
    // The last note, "and 12 more entries that are no code or were changed", where some were
    // left out.
    void finish(ImportResult& result) const;

private:
    std::size_t more_ = 0;
};

// The base64 text of an infrared packet of a code's runs (formats/Runs.h), as infraredPacket
// writes it.
std::string broadlinkText(std::span<const std::uint32_t> runs, bool& capped, bool nearest);

// What an export says of carriers: a packet names none, so each code of a carrier other than
// 38 kHz is sent at the device's own. Said once for the whole export, naming the first such
// code and how many more there are.
class CarrierNote {
public:
    void take(const ExportCode& code);
    void finish(ExportResult& out) const;

private:
    std::string first_; // the first code's label
    std::uint32_t firstHz_ = 0;
    std::uint32_t lowestHz_ = 0;
    std::uint32_t highestHz_ = 0;
    std::size_t count_ = 0;
};

} // namespace tavrel
