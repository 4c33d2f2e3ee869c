// The protocol families the decoder and the renderer know, in one list: each family's name,
// the protocol names its decodes carry, the function that reads them from a code's frames,
// its timings, and the protocols it renders with the function that makes their durations.
// The decoder and the renderer walk this list, so a new family is its own file and one entry
// in Registry.cpp; when two families accept the same frame, their timings say which one it is.
#pragma once

#include "protocols/Frames.h"
#include "protocols/Render.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace tavrel::protocols {

// The numbers a family's renderer is given: those the user gave, each within its range.
struct RenderValues {
    std::vector<std::pair<std::string_view, std::uint32_t>> given; // by the parameters' names
    // The value of `name`, or `fallback` when it was left out.
    std::uint32_t operator()(std::string_view name, std::uint32_t fallback = 0) const
    {
        for (const auto& [givenName, value] : given)
            if (givenName == name)
                return value;
        return fallback;
    }
};

struct Family {
    std::string_view name;                   // "NEC"
    std::vector<std::string_view> protocols; // what its decodes are called: "NEC1", "NECx2"
    // Its decodes of a code's frames, if any.
    std::vector<Decode> (*decode)(const FrameList& frames) = nullptr;
    // Its nominal timings, one for each lead-in its frames begin with; none when they have
    // no lead-in (RC5, Sharp).
    std::vector<Timing> timings;
    // The protocols it renders, with their parameters (a name may be one the decoder never
    // gives, as Samsung32), and the function that renders one of them: the protocol's name as
    // the list spells it, its required parameters all given.
    std::vector<RenderProtocol> renders{};
    RenderedCode (*render)(std::string_view protocol, const RenderValues& values) = nullptr;
};

// Every family, in the order the decoder tries them (and lists its decodes).
std::span<const Family> families();

// The family a frame decides for: of those whose decoders accept it as a whole frame (its
// bits, its closing pulse, its checks), the one whose timing lies closest to it by
// timingError; an accepting family none of whose timings takes the frame counts as farthest,
// and the first listed wins a tie. None when no family accepts it, as for a frame that ran
// into the block's end.
const Family* decidingFamily(const Frame& frame, std::span<const Family> families);

} // namespace tavrel::protocols
