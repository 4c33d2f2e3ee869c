// How a LIRC remote's timing lines send the protocols of the table. For each protocol whose
// frames LIRC's remote flags can describe (lircd.conf's SPACE_ENC, RCMM, RC5 and RC6 codes with
// their header, plead, pre, post, ptrail, foot, repeat, gap, CONST_LENGTH, NO_HEAD_REP,
// REPEAT_HEADER and toggle lines), the lines it needs, worked out from its IRP; for each other
// protocol, why a remote cannot describe it.
#pragma once

#include "protocols/irp/Irp.h"
#include "signal/IrSignal.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel {

// The durations a remote's lines give: each a pulse or a space LIRC sends. Bi-phase codes send
// every half bit as a pulse of kHalfPulse or a space of kHalfSpace (LIRC's one and zero alike).
enum LircTiming : std::uint8_t {
    kHeadPulse,
    kHeadSpace,
    kLead, // plead
    kOnePulse,
    kOneSpace,
    kZeroPulse,
    kZeroSpace,
    kTwoPulse, // RCMM's symbols for 2 and 3
    kTwoSpace,
    kThreePulse,
    kThreeSpace,
    kPrePulse, // after pre_data
    kPreSpace,
    kPostPulse, // before post_data
    kPostSpace,
    kTrail,     // ptrail
    kFootPulse, // foot: its space sent first, then its pulse
    kFootSpace,
    kRepeatPulse,
    kRepeatSpace,
    kHalfPulse,
    kHalfSpace,
    kLircTimings
};

enum class LircCoding : std::uint8_t {
    SpaceEnc, // a pulse and a space a bit (pulse-distance and pulse-width codes)
    Rcmm,     // a pulse and a space for each two bits
    Biphase,  // RC5 and RC6: a bit is two halves, a 1 a space then a pulse
};

// What a held key sends after the first frame: the frame again; the frame without its header
// (NO_HEAD_REP); or the short frame of the `repeat` line (a ditto).
enum class LircRepeat : std::uint8_t { Frame, FrameWithoutHeader, Ditto };

// One duration of a symbol: a pulse or a space, in microseconds.
struct LircPart {
    bool mark = false;
    double micros = 0;
};
using LircSymbol = std::vector<LircPart>;

// A frame as its IRP lays it out, element by element: a fixed duration or a symbol of one of
// the shape's symbol sets (`constant` where only one symbol may stand there).
struct LircElement {
    bool fixed = false;
    LircPart part;     // a fixed duration
    int set = -1;      // the symbol set of a symbol
    int constant = -1; // the one symbol allowed, or -1
    // The line that sends a fixed duration (kLircTimings for silence before the first pulse).
    LircTiming timing = kLircTimings;
};

struct LircShape {
    std::string protocol; // the table's name
    LircCoding coding = LircCoding::SpaceEnc;
    bool header = false; // the frame's lines: which a remote writes
    bool plead = false;
    bool pre = false;
    bool post = false;
    bool ptrail = false;
    bool foot = false;
    LircRepeat repeat = LircRepeat::Frame;
    bool repeatHeader = false; // the ditto begins with the header (REPEAT_HEADER)
    bool constLength = false;  // the frame's gap ends at an extent (CONST_LENGTH)
    int preBits = 0;           // bits of the device before the code's own: pre_data
    int dataBits = 0;
    int postBits = 0;                           // after them: post_data
    std::vector<bool> doubleWidth;              // each bit sent at twice the width (rc6_mask)
    int toggleBit = -1;                         // the bit a press toggles (toggle_bit_mask), or -1
    std::array<double, kLircTimings> nominal{}; // each timing as the IRP gives it, in us
    std::array<std::uint32_t, kLircTimings> rounded{}; // the same in whole microseconds
    double gapMicros = 0;      // after a frame (or the frame and its gap together)
    double dittoGapMicros = 0; // after a ditto
    bool dittoConstLength = false;
    std::vector<LircElement> frame;            // the first frame, for reading its bits
    std::vector<std::vector<LircSymbol>> sets; // symbol sets: [set][symbol] its durations
    // The LIRC bits each symbol of a set stands for (1 or 2 bits, the first sent first).
    std::vector<std::vector<std::vector<bool>>> setBits;

    int allBits() const { return preBits + dataBits + postBits; }
};

// The shape of the protocol of the table named `protocol` (its name or an alias), or, where
// no remote can describe it, null and the reason ("its repeat frames differ from its first");
// each protocol is laid out the first time it is asked for (from any thread).
struct LircDescription {
    const LircShape* shape = nullptr;
    std::string whyNot;
};
LircDescription lircDescription(std::string_view protocol);
// The same for the protocol at `place` in the table (protocols/Table.h's protocolTable()).
LircDescription lircDescriptionAt(std::size_t place);

// The shape of the protocol (named `name`) as its IRP lays it out, or none and why (the table's
// own reasons, a decode named as another protocol's or no carrier, are lircDescription's).
std::optional<LircShape> lircShapeOf(const irp::Protocol& protocol, const std::string& name,
                                     std::string& whyNot);

// The bits a frame of `shape` sends (pre_data, data, post_data in turn, the first sent first),
// read from `durations` (marks and spaces, a mark first) that begin with the frame; none where
// they do not follow the shape, each duration within `relative` of the IRP's or 100 us (with
// `relative` 0: within a microsecond or two, as the protocol renders it).
std::optional<std::vector<bool>> lircFrameBits(const LircShape& shape,
                                               std::span<const std::uint32_t> durations,
                                               double relative = 0);

} // namespace tavrel
