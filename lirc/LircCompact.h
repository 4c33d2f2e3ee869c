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

// The remotes named `name` that may stand for `codes` (all of one carrier, `hz`), in the order
// to try them; none when the codes do not all decode to one of NEC1, NEC2, NECx1, NECx2,
// Sony12, Sony15, Sony20, JVC, RC5, RC6, RC6-6-32 and MCE with one device (the same numbers
// but F and T), or their blocks do not hold the same number of whole frames of it, each
// closed by a gap. Whether LIRC renders a remote back to the codes' durations is for the
// caller to find out (sameWithinAUnit).
std::vector<std::string> compactRemotes(std::span<const CompactCode> codes, const std::string& name,
                                        std::uint32_t hz);

// True when two blocks hold the same pulses and spaces in the same order, silence before the
// first pulse not counted, each duration within one 40 us unit of the other's.
bool sameWithinAUnit(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b);
// The same for what two signals send in a press.
bool sameWithinAUnit(const IrSignal& a, const IrSignal& b);

} // namespace tavrel
