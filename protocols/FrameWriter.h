// The pieces the protocol renderers share: a frame written as a protocol's definition gives it
// (durations in units of the protocol's time base, bits as pairs of them, the space that
// makes a frame last its set time), the durations coming out in microseconds.
#pragma once

#include "protocols/Decode.h"

#include <cstdint>

namespace tavrel::protocols {

// A bit as the definition writes it: two durations in units, a pulse positive and a space
// negative: NEC's 1 is {1, -3}, RC5's is {-1, 1}.
struct BitForm {
    int first = 0;
    int second = 0;
};

// The bit forms of one protocol: what a 0 and what a 1 sends.
struct BitForms {
    BitForm zero;
    BitForm one;
};

// Writes one frame from its start. Alike durations in a row merge into one, and a space
// before the first pulse is dropped (a code starts with a pulse).
class FrameWriter {
public:
    explicit FrameWriter(std::uint32_t unitMicros)
        : unit_(unitMicros)
    {
    }
    FrameWriter& pulse(std::uint32_t units) { return add(true, units * unit_); }
    FrameWriter& space(std::uint32_t units) { return add(false, units * unit_); }
    // The `count` low bits of `value`, least or most significant first.
    FrameWriter& bits(std::uint64_t value, int count, bool lsbFirst, const BitForms& forms);
    // The space that makes the frame last `micros` from its first pulse (the IRP's ^108m),
    // or none when it already lasts that long.
    FrameWriter& extent(std::uint32_t micros);
    // The durations written, starting with a pulse.
    const DurationList& durations() const { return durations_; }

private:
    FrameWriter& add(bool pulse, std::uint32_t micros);

    std::uint32_t unit_;
    DurationList durations_;
    std::uint64_t total_ = 0;
};

} // namespace tavrel::protocols
