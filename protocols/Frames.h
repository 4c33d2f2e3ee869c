// The pieces the protocol decoders share: frames split at long gaps, duration matching with
// the slack of real learns, how near a frame lies to a family's timing, and bits read by
// pulse distance or as biphase half-bits.
#pragma once

#include "protocols/Decode.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tavrel::protocols {

// One frame: its pulses and spaces up to its last pulse; the gap after it is left out.
struct Frame : DurationList {
    // Whether a decode may rest on this frame, not only find it repeated there: false for a
    // frame that ran into the block's end (it may be the start of a longer one) and, as the
    // decoder hands frames to a family, for a frame that decides for another family.
    bool decides = true;
};

// The frames of a code, and whether the last one ran into the end of the block (no gap
// after it), so it may be cut short.
struct FrameList : std::vector<Frame> {
    bool lastOpen = false;
};

// Splits at spaces of 6 ms or more, longer than any space inside the frames decoded here.
FrameList splitFrames(const DurationList& durations);

// A family's nominal timing: its lead-in pulse and space and the unit of which every later
// duration of its frames is a whole number.
struct Timing {
    std::uint32_t leadPulse = 0;
    std::uint32_t leadSpace = 0;
    std::uint32_t unit = 0;
};

// How far a frame lies from a timing: the relative errors of its lead-in pulse, its lead-in
// space and its unit (its later durations' sum over the whole units they stand for), added.
// std::nullopt when the timing's tolerances do not take the frame: a lead-in not near, or a
// later duration not near a whole number of units (1 to 4).
std::optional<double> timingError(const Frame& frame, const Timing& timing);

// True when `actual` is within 25 % of `expected`, or within 100 us for short durations
// (the block keeps durations to 40 us, and learns are never exact).
bool near(std::uint32_t actual, std::uint32_t expected);

// Reads a frame from its start, one expected duration at a time.
class Reader {
public:
    explicit Reader(const Frame& frame, std::size_t at = 0)
        : frame_(frame)
        , at_(at)
    {
    }
    // Takes the next duration if it is near `expected`.
    bool take(std::uint32_t expected);
    // Bits sent as a pulse of `pulse` then a space of `zero` or `one`.
    std::optional<std::uint64_t> pulseDistance(int bits, std::uint32_t pulse, std::uint32_t zero,
                                               std::uint32_t one, bool lsbFirst);
    // Takes a frame's closing pulse of `pulse`, with nothing after it.
    bool endsWith(std::uint32_t pulse) { return take(pulse) && at_ == frame_.size(); }
    std::size_t position() const { return at_; }

private:
    const Frame& frame_;
    std::size_t at_;
};

// The frame from `at` as levels of half-bit length `unit` (true: pulse), each duration a
// whole number of units from 1 to `maxUnits`; std::nullopt when a duration is no such
// number. (A frame whose last half-bit is a space ends in a pulse: that space is the gap.)
std::optional<std::vector<bool>> halfBits(const Frame& frame, std::size_t at, std::uint32_t unit,
                                          int maxUnits);

// The decode of a code sent as frames that repeat: the first frame that decides and decodes
// (one frame before it is passed over: a learn often starts late), with every later frame
// saying the same, but a last one that does not decode at all (cut short by the block's end).
// `read(frame, first)` reads one frame; `first` is true for the frame that decides.
std::vector<Decode>
agreeingFrames(const FrameList& frames,
               const std::function<std::optional<Decode>(const Frame&, bool)>& read);

// The value of `bits` flags, first flag as the most or least significant bit.
std::uint64_t valueOf(const std::vector<bool>& bits, bool lsbFirst);
// The same of the `count` flags from `from` on.
std::uint32_t bitField(const std::vector<bool>& bits, std::size_t from, std::size_t count,
                       bool lsbFirst);

} // namespace tavrel::protocols
