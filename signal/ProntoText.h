// Durations as a Pronto learned code by the standard Pronto clock, for codes that arrive as
// measured durations (a receiver's) rather than as a block: the text keeps their precision.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tavrel {

// "0000 CCCC NNNN 0000 ..." with the carrier word 4145146 / hz rounded and each duration as
// its number of carrier periods (carrier word x 0.241246 us) rounded, at least 1 and at most
// FFFF; all pairs in the once part. `durations` start with a mark and alternate; an odd count
// ends with a space word of 0. `hz` below 64 is taken as 64, whose word is FFFF at most.
std::string prontoTextOfDurations(std::span<const std::uint32_t> durations, std::uint32_t hz);

} // namespace tavrel
