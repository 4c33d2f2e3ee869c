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

// Where an encoded code goes. The data area takes 255 element bytes and the converter's carrier
// byte as it is; a library record takes 223 (its name follows), and an import stores there the
// nearest carrier a block can stand for.
enum class Destination : std::uint8_t { DataArea, Record };

constexpr std::size_t elementCapacity(Destination destination)
{
    return destination == Destination::DataArea ? kDataAreaElements : kRecordElements;
}

// A block, how much of the code made it in, and what a user should be told about it.
struct EncodedBlock {
    SignalBlock block{};
    std::size_t pairs = 0;     // pairs offered
    std::size_t pairsKept = 0; // pairs written whole before the destination was full
    Destination destination = Destination::DataArea;
    // Everything that was cut, changed or doubtful, in words: the cut note, a carrier that
    // could not be held, a header that does not match its words.
    std::vector<std::string> notes;
    bool cut() const { return pairsKept < pairs; }
    // "too long for one block, 12 of its 40 pairs kept", or "too long for a library record
    // (223 bytes), 12 of its 40 pairs kept"
    std::string cutNote() const;
};

inline constexpr std::uint32_t kBlockClockHz = 4608000; // the carrier byte divides this clock
// The carriers a block can stand for: byte 255 and byte 0.
inline constexpr std::uint32_t kLowestCarrierHz = kBlockClockHz / 256; // 18000
inline constexpr std::uint32_t kHighestCarrierHz = kBlockClockHz;

// The carrier byte for a frequency of `hz` (at least 1): 4608000 / hz - 1, low 8 bits kept.
// Below 17930 Hz the byte wraps round to a high carrier, as the converter's rule has it.
std::uint8_t carrierByteForHz(std::uint32_t hz);
// The frequency in hertz that a carrier byte stands for, rounded down, so that
// carrierByteForHz gives the byte back.
std::uint32_t carrierHzOfByte(std::uint8_t carrier);

// The carrier byte an import stores for `hz`: carrierByteForHz within the carriers a block
// holds, else the nearest of them (never wrapped), with a note saying so.
struct HeldCarrier {
    std::uint8_t byte = 0;
    std::string note; // empty when the frequency is held
};
HeldCarrier heldCarrier(std::uint32_t hz);

// Writes `durations` (marks and spaces in turn, a mark first; either may be 0) after the carrier
// byte, a pair (a mark and the space after it, 0 after a last mark) at a time, stopping where the
// destination is full. The element writer of the codec (signal/IrSignal.h) and the Pronto
// converter; everything else encodes a signal (encodeSignal).
EncodedBlock encodeBlock(std::uint8_t carrier, std::span<const std::uint32_t> durations,
                         Destination destination = Destination::DataArea);

// Units as the code meant them, the encoder's adjustment undone: a mark two units shorter
// (none left of one no longer), a space of more than two units two longer.
std::uint32_t unadjustedUnits(bool mark, std::uint32_t units);

// The codec's run reader: each run of a block's elements 1 up to the first zero byte (or the
// last byte given), as stored, to `take(mark, micros)` in order: consecutive bytes of one kind
// merged, the encoder's adjustments undone (marks two units shorter, spaces of more than two
// units two longer), spaces before the first mark and runs of 0 us kept. Stops early when
// `take` returns false. For what a block stands for as a signal, see blockSignal.
template <typename Take>
void forEachStoredRun(std::span<const std::uint8_t> bytes, Take take)
{
    constexpr std::uint8_t kLengthMask = 0x7F;
    std::uint32_t units = 0;
    bool mark = false;
    for (std::size_t i = 1; i < bytes.size() && bytes[i] != 0; ++i) {
        const bool isMarkByte = isMark(bytes[i]);
        if (isMarkByte != mark && units != 0) {
            if (!take(mark, unadjustedUnits(mark, units) * kUnitMicros))
                return;
            units = 0;
        }
        mark = isMarkByte;
        units += bytes[i] & kLengthMask;
    }
    if (units != 0)
        (void)take(mark, unadjustedUnits(mark, units) * kUnitMicros);
}
// True when one of those runs is a mark of more than 0 us: something a transmitter can send.
bool hasPulse(std::span<const std::uint8_t> bytes);

// A period that formats count durations in, of `num / den` microseconds: a carrier's period
// (1000000 / hz) or a fixed tick (269000 / 8192).
struct Period {
    std::uint64_t num = 1;
    std::uint64_t den = 1;
};

// `count` periods in microseconds, rounded to the nearest (at most 2^32 - 1).
std::uint32_t periodsToMicros(std::uint64_t count, Period period);

// The count of periods to write for `micros` of a run (as forEachStoredRun gives them): the
// smallest whose microseconds, by periodsToMicros, encode to the same units again; where a period
// is longer than a unit and no count does, the nearest count (at least 1 for a run that is not 0).
std::uint64_t periodsForMicros(std::uint32_t micros, Period period);
// The gap after a code that ends with a mark.
inline constexpr std::uint32_t kDefaultGapMicros = 40000;

} // namespace tavrel
