// The protocols of Flipper Zero's parsed IR entries and the Tavrel protocols they are: each
// Flipper name with the widths of its address and command and how its numbers become the
// parameters the renderer takes, and the way back from a decode.
#pragma once

#include "protocols/Decode.h"
#include "protocols/Render.h"
#include "signal/IrSignal.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel {

// A parsed entry's protocol and numbers (address and command as their four little-endian
// bytes read).
struct FlipperMessage {
    std::string protocol; // "NEC", "NECext", "SIRC15", ...
    std::uint32_t address = 0;
    std::uint32_t command = 0;
};

// The Tavrel protocol and parameters an entry renders as, or why it renders as none: a
// protocol Tavrel has no renderer for (NEC42, Pioneer), a number wider than the protocol's
// field. An NECext command whose second byte is not the first's complement is "NEC1-f16":
// NEC1's frame and ditto with the command's two bytes as they are (D, S, F of 16 bits).
struct FlipperCode {
    std::string protocol; // "NEC1"
    std::vector<RenderParam> params;
    std::string why; // when `protocol` is empty
};
FlipperCode tavrelCodeOf(const FlipperMessage& message);

// The signal of a code tavrelCodeOf gives (NEC1-f16 by its IRP definition, the rest by the
// renderer), or why there is none.
std::optional<IrSignal> flipperSignalOf(const FlipperCode& code, std::string& why);

// The parsed entry a decode is written as; empty for a decode Flipper has no protocol for
// (then the code is written raw). `note` is set where the entry sends other than the decode
// says (a toggle bit Flipper sets itself).
std::optional<FlipperMessage> flipperMessageOf(const Decode& decode, std::string& note);

// A value of an entry as a note quotes it: in double quotes, its first 40 bytes (whole UTF-8
// characters), control characters as \xNN, "..." after a longer one.
std::string quotedText(std::string_view text);

// The carrier Flipper sends a protocol's parsed entries at ("RC5": 36000 Hz); 0 for a name
// that is no Flipper protocol.
std::uint32_t flipperCarrierHz(std::string_view protocol);

// The parsed entry a code is written as: the first of its decodes that Flipper has a protocol
// for, or where it has no decode at all, NEC1-f16's reading of it as NECext; in either case
// where the code's carrier is within 10 % of the one Flipper sends that protocol at. Empty
// otherwise (the code is written raw, at its own carrier: RCA at 58 kHz, which Flipper would
// send at 38). `note` as flipperMessageOf sets it for the entry written.
std::optional<FlipperMessage> flipperEntryOf(const IrSignal& signal, std::string& note);

} // namespace tavrel
