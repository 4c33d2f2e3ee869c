// What the writers send of a library record and what the readers encode: the record's runs
// as a transmitter sends them, and pulse and space durations as the pairs of a block.
#pragma once

#include "formats/NamedCode.h"
#include "signal/Durations.h"
#include "signal/IrSignal.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tavrel {

// A code a writer comes to: the code and its runs (at least one pulse), or why it is left
// out ("row 7: no pulse to send; left out"), a note for the writer to
// give in its place among the codes.
struct RecordToWrite {
    const ExportCode* code = nullptr;
    std::vector<Stretch> runs;
    std::string leftOut;
};

// Each code, in order.
std::vector<RecordToWrite> recordsToWrite(std::span<const ExportCode> codes);

// Durations in microseconds, pulse first and alternating, as burst pairs; a last pulse
// without its space gets a space of 0.
std::vector<BurstPair> burstPairs(std::span<const std::uint32_t> durations);

// `a + b`, held at the largest duration (no wrap round on hostile input).
constexpr std::uint32_t addedMicros(std::uint32_t a, std::uint32_t b)
{
    return a > UINT32_MAX - b ? UINT32_MAX : a + b;
}

} // namespace tavrel
