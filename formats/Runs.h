// What the writers send of a code: its durations as a transmitter sends them.
#pragma once

#include "formats/NamedCode.h"
#include "signal/IrSignal.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tavrel {

// A code a writer comes to: the code and its runs (at least one pulse: marks and spaces in
// turn, a mark first, as sentDurations gives them without a last gap of 0), or why it is left
// out ("row 7: no pulse to send; left out"), a note for the writer to
// give in its place among the codes.
struct RecordToWrite {
    const ExportCode* code = nullptr;
    Durations runs;
    std::string leftOut;
};

// Each code, in order.
std::vector<RecordToWrite> recordsToWrite(std::span<const ExportCode> codes);

// `a + b`, held at the largest duration (no wrap round on hostile input).
constexpr std::uint32_t addedMicros(std::uint32_t a, std::uint32_t b)
{
    return a > UINT32_MAX - b ? UINT32_MAX : a + b;
}

} // namespace tavrel
