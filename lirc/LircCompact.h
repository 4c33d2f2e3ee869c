// LIRC protocol remotes for codes of one protocol and one device: their numbers as LIRC codes,
// the timings measured from their signals, written as irrecord writes such remotes.
#pragma once

#include "signal/IrSignal.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace tavrel {

struct CompactCode {
    std::string name;       // as the remote lists it (one word, UTF-8)
    const IrSignal& signal; // the caller's, held while the remotes are made
};

// The protocol remotes named `name` that may stand for `codes` (all of one carrier, `hz`), in
// the order to try them, or none and why. Every code must follow the frames of one protocol of
// the table that a remote describes (lirc/LircShape.h), the first in the table that the first
// code follows, each duration within the decoder's tolerance, with one device (the same
// pre_data and post_data) and the same number of frames, each closed by a gap. The reason is
// empty where the first code is of no protocol at all (a learned code, nothing to say); else
// it names the code and what it is ("KEY_3 is Denon D=1 F=2, which no LIRC remote describes:
// ..."). Whether LIRC renders a remote back to the codes' durations is for the caller to find
// out (sameWithinAUnit).
struct CompactRemotes {
    // Each remote with each distinct signal once (named as its first code), for LIRC to read
    // back: codes that are one signal have one number, so LIRC sends them alike.
    std::vector<std::string> checks;
    // Remote `i` of the checks with every code, written when asked for.
    std::function<std::string(std::size_t)> remote;
    std::vector<std::size_t> distinct; // the first code of each distinct signal, in order
    std::string protocol;              // the protocol whose lines the remotes have
    std::string whyNot;
};
CompactRemotes compactRemotes(std::span<const CompactCode> codes, const std::string& name,
                              std::uint32_t hz);

// A hash of the signal's carrier and durations, for telling codes that are one signal.
std::uint64_t signalHash(const IrSignal& signal);

// True when two blocks hold the same pulses and spaces in the same order, silence before the
// first pulse not counted, each duration within one 40 us unit of the other's.
bool sameWithinAUnit(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b);
// The same for what two signals send in a press.
bool sameWithinAUnit(const IrSignal& a, const IrSignal& b);

} // namespace tavrel
