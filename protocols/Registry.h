// The protocol families the decoder knows, in one list: each family's name, the protocol
// names its decodes carry, and the function that reads them from a code's frames. The decoder
// walks this list, so a new family is its own file and one entry in Registry.cpp.
#pragma once

#include "protocols/Frames.h"

#include <span>
#include <string_view>
#include <vector>

namespace tavrel::protocols {

struct Family {
    std::string_view name;                   // "NEC"
    std::vector<std::string_view> protocols; // what its decodes are called: "NEC1", "NECx2"
    // Its decodes of a code's frames, if any.
    std::vector<Decode> (*decode)(const FrameList& frames) = nullptr;
    // Its nominal timings, one for each lead-in its frames begin with; none when they have
    // no lead-in (RC5, Sharp).
    std::vector<Timing> timings;
};

// Every family, in the order the decoder tries them (and lists its decodes).
std::span<const Family> families();

} // namespace tavrel::protocols
