#include "protocols/FrameWriter.h"

#include <cstdlib>

namespace tavrel::protocols {

FrameWriter& FrameWriter::bits(std::uint64_t value, int count, bool lsbFirst, const BitForms& forms)
{
    for (int i = 0; i < count; ++i) {
        const int bit = lsbFirst ? i : count - 1 - i;
        const BitForm& form = ((value >> bit) & 1u) != 0 ? forms.one : forms.zero;
        for (const int units : {form.first, form.second})
            add(units > 0, static_cast<std::uint32_t>(std::abs(units)) * unit_);
    }
    return *this;
}

FrameWriter& FrameWriter::extent(std::uint32_t micros)
{
    if (total_ < micros)
        add(false, static_cast<std::uint32_t>(micros - total_));
    return *this;
}

FrameWriter& FrameWriter::add(bool pulse, std::uint32_t micros)
{
    if (micros == 0 || (durations_.empty() && !pulse))
        return *this;
    total_ += micros;
    // Pulses stand at even places, spaces at odd ones.
    const bool lastIsPulse = durations_.size() % 2 == 1;
    if (!durations_.empty() && lastIsPulse == pulse)
        durations_.back() += micros;
    else
        durations_.push_back(micros);
    return *this;
}

} // namespace tavrel::protocols
