// LIRC protocol remotes for codes of one protocol and one device: their numbers as LIRC codes,
// the timings measured from their signals, written as irrecord writes such remotes.
#pragma once

#include "signal/IrSignal.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tavrel {

struct CompactCode {
    std::string name; // as the remote lists it (one word, UTF-8)
    IrSignal signal;
};

// The protocol remotes named `name` that may stand for `codes` (all of one carrier, `hz`), in
// the order to try them, or none and why. The codes must all decode to one protocol of the
// table that a remote describes (lirc/LircShape.h) with one device (the same numbers but the
// function F and a toggle) and send the same number of whole frames of it, each closed by a
// gap. The reason is empty where the first code is of no protocol at all (a learned code,
// nothing to say); else it names the codes and the protocol ("KEY_3 is Denon D=1 F=2, which
// no LIRC remote describes: ..."). Whether LIRC renders a remote back to the codes'
// durations is for the caller to find out (sameWithinAUnit).
struct CompactRemotes {
    std::vector<std::string> remotes;
    std::string protocol; // the codes' protocol, where they have one a remote describes
    std::string whyNot;
};
CompactRemotes compactRemotes(std::span<const CompactCode> codes, const std::string& name,
                              std::uint32_t hz);

// True when two blocks hold the same pulses and spaces in the same order, silence before the
// first pulse not counted, each duration within one 40 us unit of the other's.
bool sameWithinAUnit(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b);
// The same for what two signals send in a press.
bool sameWithinAUnit(const IrSignal& a, const IrSignal& b);

} // namespace tavrel
