// LIRC remote files (lircd.conf), read through LIRC's own parser and renderer, so raw
// captures and protocol definitions alike become blocks; and raw-codes remotes written out.
#pragma once

#include "formats/NamedCode.h"

#include <span>
#include <string>
#include <string_view>

namespace tavrel {

// Every code of every remote in `text`, rendered to pulses and spaces as LIRC sends them for
// the first press of the key (the gap after the code is its last space) and encoded for a
// library record; the carrier from the remote's frequency, 38 kHz where it names none, the
// nearest a block holds where it is beyond. Before LIRC sees the text, Tavrel resolves its
// includes (relative to `fileName`'s folder, formats/LircIncludes.h) and bounds its remotes,
// codes and bits (formats/LircBounds.h); remotes whose durations or repeats no block can hold
// are left out before LIRC renders them. Each of these is a note; a text without any code is
// a file error.
ImportResult readLircRemote(std::string_view text, const std::string& fileName);

// True when the text looks like a LIRC remote file: "begin remote" on a line of its own, or
// nothing but include lines (and comments).
bool looksLikeLircRemote(std::string_view text);

// One raw-codes remote per carrier, named `options.remoteName` ("tavrel" when blank), holding
// each code, the encoder's adjustments undone, so LIRC sends what the block means. LIRC's
// parser reads it back. A code without a pulse is left out, and a name used twice in one
// remote is noted.
ExportResult writeLircRemote(std::span<const ExportCode> codes, const ExportOptions& options = {});

} // namespace tavrel
