// LIRC remote files (lircd.conf), read through LIRC's own parser and renderer, so raw
// captures and protocol definitions alike become blocks; and raw-codes remotes written out.
#pragma once

#include "formats/NamedCode.h"

#include <string>
#include <string_view>

namespace tavrel {

// Every code of every remote in `text`, rendered to pulses and spaces as LIRC sends them
// (the gap after the code is its last space) and encoded as the converter encodes; the carrier
// from the remote's frequency, 38 kHz where it names none. `fileName` is what LIRC's messages
// and includes refer to.
ImportResult readLircRemote(std::string_view text, const std::string& fileName);

// True when the text looks like a LIRC remote file ("begin remote" on a line of its own).
bool looksLikeLircRemote(std::string_view text);

// One raw-codes remote holding each record with a code, the encoder's adjustments undone, so
// LIRC sends what the block means. LIRC's parser reads it back.
std::string writeLircRemote(const CodeLibrary& library, const NameList& names,
                            const std::string& remoteName = "tavrel");

} // namespace tavrel
