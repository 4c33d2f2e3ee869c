// The one form of an infrared code in Tavrel's core: a carrier and three sequences of
// durations in whole microseconds. Every reader, the renderer and a learn make one; every
// writer, the decoder and a send take one. The LIR block is the storage form at the library's
// edge, reached through the codec below, the only place that rounds to 40 us units or cuts
// a code to a destination's capacity.
#pragma once

#include "signal/Durations.h"
#include "signal/SignalBlock.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tavrel {

// Marks and spaces in microseconds, alternating, a mark first.
using Durations = std::vector<std::uint32_t>;

struct IrSignal {
    // The carrier in hertz; empty where the source does not state one (a Broadlink packet,
    // a mode2 capture without a carrier line). 0 is never stored: it is "not stated".
    std::optional<std::uint32_t> carrierHz;
    // The duty cycle in percent, where the source states one.
    std::optional<std::uint8_t> dutyPercent;
    // Sent once when a key is pressed; sent again and again while it is held; sent once when
    // it is let go. Each holds marks and spaces alternating, a mark first and a space last
    // (the gap before whatever is sent next; 0 where the source gives none). No other
    // duration is 0: zero-length durations join their neighbours (`joinedDurations`).
    Durations intro;
    Durations repeat;
    Durations ending;

    // True when no sequence holds a mark of more than 0 us: nothing a transmitter can send.
    bool empty() const;
    // What one press sends: the intro, `repeats` copies of the repeat, the ending.
    Durations press(std::size_t repeats = 1) const;
    // The microseconds of a press, added without wrapping round.
    std::uint64_t totalMicros(std::size_t repeats = 1) const;
    // The carrier, or `fallback` where none is stated.
    std::uint32_t carrierOr(std::uint32_t fallback) const { return carrierHz.value_or(fallback); }

    friend bool operator==(const IrSignal&, const IrSignal&) = default;
};

// Durations in the signal's form: zero-length durations joined with their neighbours (a
// 0 us space between two marks makes them one mark), leading spaces dropped, a last space of
// 0 added after a last mark. `alternating` holds marks and spaces in turn, a mark first;
// sums are held at the largest duration, never wrapped round.
Durations joinedDurations(std::span<const std::uint32_t> alternating);

// What a transmitter sends of a signal in one press: its intro, one repeat and its ending,
// joined (joinedDurations): marks and spaces in turn, a mark first, the gap last (0 where
// there is none); empty for a signal without a pulse.
Durations sentDurations(const IrSignal& signal);

// True when the signals have the same carrier (within `relative` of each other, or both not
// stated) and the same sequences, each duration within `relative` of the other's or within
// `absoluteMicros`.
bool nearlyEqual(const IrSignal& a, const IrSignal& b, double relative = 0.0,
                 std::uint32_t absoluteMicros = 0);

// The carrier a block holds where a signal states none: what a Broadlink device sends.
inline constexpr std::uint32_t kUnstatedCarrierHz = 38000;

// --- The LIR block codec -----------------------------------------------------------------

// The block of a signal for `destination`: the carrier byte (the nearest carrier a block
// holds, never wrapped round as the Pronto converter's rule wraps a carrier below 18 kHz,
// with a note where that is not the signal's; an unstated carrier is 38 kHz), then the press of one
// repeat in element bytes by the shared unit rules, cut where the destination is full (the
// cut note says how much was kept; a code cut only in its last gap says the gap was
// shortened).
EncodedBlock encodeSignal(const IrSignal& signal, Destination destination);

// The signal a block (or a record's bytes 0..223) stands for, as a transmitter sends it: its
// carrier, and its runs from the first mark on, the encoder's adjustments undone, as the
// intro; a block that ends with a mark gets a last space of 0.
IrSignal blockSignal(std::span<const std::uint8_t> bytes);

} // namespace tavrel
