// A code's waveform as a stand-alone SVG picture with a time axis in milliseconds, for the
// command line's plot.
#pragma once

#include "signal/SignalBlock.h"

#include <string>

namespace tavrel {

// Marks high, spaces low, durations as the code means them (the encoder's adjustments
// undone); `title` goes above the trace (8-bit Windows-1252 text).
std::string waveformSvg(const SignalBlock& block, const std::string& title);

} // namespace tavrel
