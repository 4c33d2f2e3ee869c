// A code's waveform as a stand-alone SVG picture with a time axis in milliseconds, for the
// command line's plot.
#pragma once

#include "signal/SignalBlock.h"

#include <string>

namespace tavrel {

// Marks high, spaces low, durations as the code means them (the encoder's adjustments
// undone); `title` goes above the trace (UTF-8 text; a control character, which an XML
// document cannot hold, is drawn as U+FFFD).
std::string waveformSvg(const SignalBlock& block, const std::string& title);

} // namespace tavrel
