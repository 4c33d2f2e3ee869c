// Says what a code is: the consumer IR protocols a block matches, with their parameters
// (NEC1 D=4 F=8), read from the durations the block encodes.
#pragma once

#include "signal/IrSignal.h"
#include "signal/SignalBlock.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavrel {

namespace protocols {
class TableEntry;
}

struct Decode {
    std::string protocol;
    std::vector<std::pair<std::string, std::uint32_t>> params; // in the protocol's usual order

    // "NEC1  D=4  F=8"
    std::string text() const;
    friend bool operator==(const Decode&, const Decode&) = default;
};

// The protocol the durations (marks and spaces in turn, a mark first) are, by the protocol
// table (protocols/Table.h), with its parameters: one decode, or none for a code no protocol
// explains.
std::vector<Decode> decodeDurations(const Durations& durations);

// The same for a block (its elements 1.. up to the first zero byte), the encoder's
// adjustments undone.
std::vector<Decode> decodeBlock(std::span<const std::uint8_t> block);

// The same for a signal: what one press of it sends (its intro, one repeat, its ending). A
// signal without a stated carrier is taken as sent at 38 kHz.
std::vector<Decode> decodeSignal(const IrSignal& signal);
// The same, the signal tried only on the table's protocols named (by their names, not their
// aliases): for a caller that can use no other, such as the LIRC compact writer, and is spared
// the rest of the table's candidates.
std::vector<Decode> decodeSignalAmong(const IrSignal& signal,
                                      std::span<const std::string_view> protocols);

// The same as decodeSignal over the entries of another table than the program's (a test's
// own protocols), in their order.
std::vector<Decode> decodeSignalIn(std::span<const protocols::TableEntry> table,
                                   const IrSignal& signal);

// A capture read in full, for a reader who wants to know all it holds.
struct CaptureDecodes {
    // As decodeSignal gives them, or, where every match is asked for, the one the capture is
    // named by first, then every other protocol that explains it as one code.
    std::vector<Decode> decodes;
    // Where it is no one code: the codes it holds one after another (a two-part key's frames,
    // two keys learnt as one), each frame in one of them; else empty.
    std::vector<Decode> parts;
};
CaptureDecodes decodeSignalInFull(const IrSignal& signal, bool all);
CaptureDecodes decodeBlockInFull(std::span<const std::uint8_t> block, bool all);

// Decodes in one line: separated by "; ", or "no known protocol" where there are none.
std::string decodesText(const std::vector<Decode>& decodes);

// One line: the decodes separated by "; ", or "no known protocol".
std::string decodeText(std::span<const std::uint8_t> block);

} // namespace tavrel
