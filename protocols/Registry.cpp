#include "protocols/Registry.h"

#include <algorithm>
#include <limits>

namespace tavrel::protocols {

// Each family's decoder, the timings of its lead-ins, its renderer and what it renders,
// defined in the family's own file.
std::vector<Decode> decodeNec(const FrameList& frames);
std::vector<Decode> decodeRc5(const FrameList& frames);
std::vector<Decode> decodeRc6(const FrameList& frames);
std::vector<Decode> decodeSony(const FrameList& frames);
std::vector<Decode> decodeJvc(const FrameList& frames);
std::vector<Decode> decodeKaseikyo(const FrameList& frames);
std::vector<Decode> decodeSharpDenon(const FrameList& frames);
std::vector<Decode> decodeRca(const FrameList& frames);
std::vector<Timing> necTimings();
std::vector<Timing> rc6Timings();
std::vector<Timing> sonyTimings();
std::vector<Timing> jvcTimings();
std::vector<Timing> kaseikyoTimings();
std::vector<Timing> rcaTimings();
std::vector<RenderProtocol> necRenders();
std::vector<RenderProtocol> rc5Renders();
std::vector<RenderProtocol> rc6Renders();
std::vector<RenderProtocol> sonyRenders();
std::vector<RenderProtocol> jvcRenders();
std::vector<RenderProtocol> kaseikyoRenders();
std::vector<RenderProtocol> sharpDenonRenders();
std::vector<RenderProtocol> rcaRenders();
RenderedCode renderNec(std::string_view protocol, const RenderValues& values);
RenderedCode renderRc5(std::string_view protocol, const RenderValues& values);
RenderedCode renderRc6(std::string_view protocol, const RenderValues& values);
RenderedCode renderSony(std::string_view protocol, const RenderValues& values);
RenderedCode renderJvc(std::string_view protocol, const RenderValues& values);
RenderedCode renderKaseikyo(std::string_view protocol, const RenderValues& values);
RenderedCode renderSharpDenon(std::string_view protocol, const RenderValues& values);
RenderedCode renderRca(std::string_view protocol, const RenderValues& values);

// Nec.cpp holds NEC, Sony.cpp Sony, Biphase.cpp RC5 and RC6, PulseDistance.cpp the rest;
// Decode.cpp names RCA-38. The renderer lists the protocols in this order too.
std::span<const Family> families()
{
    static const std::vector<Family> kFamilies = {
        {"NEC",
         {"NEC1", "NEC2", "NECx1", "NECx2"},
         decodeNec,
         necTimings(),
         necRenders(),
         renderNec},
        {"RC5", {"RC5", "RC5x"}, decodeRc5, {}, rc5Renders(), renderRc5},
        {"RC6", {"RC6", "RC6-6-32", "MCE"}, decodeRc6, rc6Timings(), rc6Renders(), renderRc6},
        {"Sony",
         {"Sony12", "Sony15", "Sony20"},
         decodeSony,
         sonyTimings(),
         sonyRenders(),
         renderSony},
        {"JVC", {"JVC"}, decodeJvc, jvcTimings(), jvcRenders(), renderJvc},
        {"Kaseikyo",
         {"Kaseikyo", "Panasonic"},
         decodeKaseikyo,
         kaseikyoTimings(),
         kaseikyoRenders(),
         renderKaseikyo},
        {"Sharp", {"Sharp", "Denon"}, decodeSharpDenon, {}, sharpDenonRenders(), renderSharpDenon},
        {"RCA", {"RCA", "RCA-38"}, decodeRca, rcaTimings(), rcaRenders(), renderRca},
    };
    return kFamilies;
}

const Family* decidingFamily(const Frame& frame, std::span<const Family> families)
{
    FrameList alone;
    alone.push_back(frame); // a cut frame keeps `decides` false, so no family accepts it
    const Family* closest = nullptr;
    double least = 0;
    for (const Family& family : families) {
        if (family.decode(alone).empty())
            continue;
        double error = std::numeric_limits<double>::infinity();
        for (const Timing& timing : family.timings)
            if (const auto off = timingError(frame, timing))
                error = std::min(error, *off);
        if (closest == nullptr || error < least) {
            closest = &family;
            least = error;
        }
    }
    return closest;
}

} // namespace tavrel::protocols
