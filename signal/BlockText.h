// The data area's other ways in and out: clipboard text, and the cell texts read back into
// bytes, plainly for the graph or with the clamps that keep a stored record sane.
#pragma once

#include "signal/SignalBlock.h"

#include <string>
#include <string_view>

namespace tavrel {

// Every cell's text unchanged, each followed by one blank, on one line.
std::string toClipboardText(const CellTexts& cells);

// The cells a paste writes: value k of the text's words as "%x"; missing values are 0.
// A clipboard without text is the empty text and gives 256 zeros.
CellTexts cellsFromClipboardText(std::string_view text);

// Each cell's whole text read as a hex number, low byte kept; no clamping.
SignalBlock readBytes(const CellTexts& cells);

// As readBytes, then 0xFF becomes 0xFE, 0x7F becomes 0x7E, and the carrier byte is kept
// within 8..250 (512 kHz down to about 18.4 kHz).
SignalBlock readRecordBytes(const CellTexts& cells);

} // namespace tavrel
