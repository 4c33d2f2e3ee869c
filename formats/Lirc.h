// LIRC remote files (lircd.conf), read through LIRC's own parser and renderer (lirc/), so raw
// captures and protocol definitions alike become blocks; and remotes written out, as protocol
// remotes where LIRC sends them back as they are, else as raw codes.
#pragma once

#include "formats/NamedCode.h"

#include <span>
#include <string>
#include <string_view>

namespace tavrel {

// Every code of every remote in `text`, rendered to pulses and spaces as lircd sends them for
// one press of the key (the code, then the remote's min_repeat repeats, each followed by its
// gap, the last one the block's last space) and encoded for a
// library record; the carrier from the remote's frequency, 38 kHz where it names none, the
// nearest a block holds where it is beyond. Before LIRC sees the text, Tavrel resolves its
// includes (relative to `fileName`'s folder, lirc/LircIncludes.h) and bounds its remotes,
// codes and bits (lirc/LircBounds.h); remotes whose durations or repeats no block can hold
// are left out before LIRC renders them. Each of these is a note; a text without any code is
// a file error.
ImportResult readLircRemote(std::string_view text, const std::string& fileName,
                            const CodeSink* sink = nullptr);

// True when the text looks like a LIRC remote file: "begin remote" on a line of its own, or
// nothing but include lines (and comments).
bool looksLikeLircRemote(std::string_view text);

// One remote per carrier, named `options.remoteName` ("tavrel" when blank; with several, the
// carrier is added: "tavrel_38000Hz"). Where the codes of a carrier all decode to one protocol
// of one device (lirc/LircCompact.h) and LIRC renders the protocol remote back to each
// block's durations, within one 40 us unit each, that remote is written; else, and always
// with `options.raw`, a raw-codes remote, each code the encoder's adjustments undone, so LIRC
// sends what the block means. A code without a pulse is left out, and a name used twice in
// one remote is noted.
ExportResult writeLircRemote(std::span<const ExportCode> codes, const ExportOptions& options = {});

} // namespace tavrel
