// Microseconds into a block's element bytes and back: the one home of the unit rules that the
// converter, the importers, the exports and the decoder share. Durations round up to 40 us
// units; a mark is stretched by two units and a space of more than two units shortened by
// two; a run of 126 units or more is written as long-run bytes and the rest.
#pragma once

#include "signal/SignalBlock.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tavrel {

// One burst pair: carrier on, then off, in microseconds; either may be 0.
struct BurstPair {
    std::uint32_t onMicros = 0;
    std::uint32_t offMicros = 0;
};

// A block and how much of the code made it in.
struct EncodedBlock {
    SignalBlock block{};
    std::size_t pairs = 0;     // pairs offered
    std::size_t pairsKept = 0; // pairs written whole before the block was full
    bool cut() const { return pairsKept < pairs; }
    // "too long for one block, 12 of its 40 pairs kept"
    std::string cutNote() const;
};

inline constexpr std::uint32_t kBlockClockHz = 4608000; // the carrier byte divides this clock

// The carrier byte for a frequency of `hz` (at least 1): 4608000 / hz - 1, low 8 bits kept.
std::uint8_t carrierByteForHz(std::uint32_t hz);
// The frequency in hertz that a carrier byte stands for, rounded down, so that
// carrierByteForHz gives the byte back.
std::uint32_t carrierHzOfByte(std::uint8_t carrier);

// Writes the pairs in order after the carrier byte, stopping at the block's end.
EncodedBlock encodeBlock(std::uint8_t carrier, std::span<const BurstPair> pairs);

// Units as the code meant them, the encoder's adjustment undone: a mark two units shorter
// (none left of one no longer), a space of more than two units two longer.
std::uint32_t unadjustedUnits(bool mark, std::uint32_t units);

// One stretch of a block read back: consecutive bytes of one kind merged, the encoder's
// adjustments undone (marks two units shorter, spaces of more than two units two longer).
struct Stretch {
    bool mark = false;
    std::uint32_t micros = 0;
    friend bool operator==(const Stretch&, const Stretch&) = default;
};

// The runs of elements 1 up to the first zero byte (or the last byte given).
std::vector<Stretch> blockRuns(std::span<const std::uint8_t> bytes);

} // namespace tavrel
