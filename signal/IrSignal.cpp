#include "signal/IrSignal.h"

#include <algorithm>
#include <cmath>

namespace tavrel {

namespace {

std::uint32_t addedMicros(std::uint32_t a, std::uint32_t b)
{
    return a > UINT32_MAX - b ? UINT32_MAX : a + b;
}

bool holdsPulse(const Durations& durations)
{
    for (std::size_t i = 0; i < durations.size(); i += 2)
        if (durations[i] != 0)
            return true;
    return false;
}

bool nearMicros(std::uint32_t a, std::uint32_t b, double relative, std::uint32_t absolute)
{
    const std::uint32_t difference = std::max(a, b) - std::min(a, b);
    return difference <= absolute ||
           static_cast<double>(difference) <= relative * static_cast<double>(std::max(a, b));
}

bool nearDurations(const Durations& a, const Durations& b, double relative, std::uint32_t absolute)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](std::uint32_t x, std::uint32_t y) {
               return nearMicros(x, y, relative, absolute);
           });
}

} // namespace

bool IrSignal::empty() const
{
    return !holdsPulse(intro) && !holdsPulse(repeat) && !holdsPulse(ending);
}

Durations IrSignal::press(std::size_t repeats) const
{
    Durations out;
    out.reserve(intro.size() + repeats * repeat.size() + ending.size());
    out.insert(out.end(), intro.begin(), intro.end());
    for (std::size_t i = 0; i < repeats; ++i)
        out.insert(out.end(), repeat.begin(), repeat.end());
    out.insert(out.end(), ending.begin(), ending.end());
    return out;
}

std::uint64_t IrSignal::totalMicros(std::size_t repeats) const
{
    std::uint64_t total = 0;
    for (const std::uint32_t micros : intro)
        total += micros;
    std::uint64_t once = 0;
    for (const std::uint32_t micros : repeat)
        once += micros;
    total += once * repeats;
    for (const std::uint32_t micros : ending)
        total += micros;
    return total;
}

Durations joinedDurations(std::span<const std::uint32_t> alternating)
{
    Durations out;
    out.reserve(alternating.size() + 1);
    bool lastMark = false; // the kind of out.back()
    for (std::size_t i = 0; i < alternating.size(); ++i) {
        const bool mark = i % 2 == 0;
        const std::uint32_t micros = alternating[i];
        if (micros == 0 || (out.empty() && !mark))
            continue;
        if (!out.empty() && lastMark == mark)
            out.back() = addedMicros(out.back(), micros);
        else
            out.push_back(micros);
        lastMark = mark;
    }
    if (!out.empty() && lastMark)
        out.push_back(0);
    return out;
}

Durations sentDurations(const IrSignal& signal)
{
    return joinedDurations(signal.press(1));
}

bool nearlyEqual(const IrSignal& a, const IrSignal& b, double relative,
                 std::uint32_t absoluteMicros)
{
    if (a.carrierHz.has_value() != b.carrierHz.has_value())
        return false;
    if (a.carrierHz && !nearMicros(*a.carrierHz, *b.carrierHz, relative, 0))
        return false;
    return a.dutyPercent == b.dutyPercent &&
           nearDurations(a.intro, b.intro, relative, absoluteMicros) &&
           nearDurations(a.repeat, b.repeat, relative, absoluteMicros) &&
           nearDurations(a.ending, b.ending, relative, absoluteMicros);
}

EncodedBlock encodeSignal(const IrSignal& signal, Destination destination)
{
    const HeldCarrier carrier = heldCarrier(signal.carrierOr(kUnstatedCarrierHz));
    const Durations durations = signal.press(1);
    EncodedBlock encoded = encodeBlock(carrier.byte, durations, destination);
    if (encoded.cut() && encoded.pairsKept + 1 == encoded.pairs) {
        // The encoder fills what is left with as much of the last gap as fits. When the last
        // pulse made it in, the block holds the whole code, that gap shortened: say so instead.
        std::size_t pulses = 0;
        std::uint32_t lastSpaceUnits = 0; // of the space bytes after the last pulse
        bool inPulse = false;
        for (std::size_t i = 1; i < encoded.block.size() && encoded.block[i] != 0; ++i) {
            const bool mark = isMark(encoded.block[i]);
            pulses += mark && !inPulse ? 1 : 0;
            lastSpaceUnits = mark ? 0 : lastSpaceUnits + (encoded.block[i] & ~kMarkFlag & 0xFFu);
            inPulse = mark;
        }
        std::size_t pulsesOffered = 0;
        for (std::size_t i = 0; i < durations.size(); i += 2)
            pulsesOffered += durations[i] != 0 ? 1 : 0;
        if (lastSpaceUnits != 0 && pulses == pulsesOffered) {
            const std::string where =
                destination == Destination::DataArea
                    ? "one block"
                    : "a library record (" + std::to_string(kRecordElements) + " bytes)";
            encoded.pairsKept = encoded.pairs;
            encoded.notes = {"the gap after its last frame shortened from " +
                             std::to_string(durations.size() % 2 == 0 ? durations.back() : 0) +
                             " to " +
                             std::to_string(unadjustedUnits(false, lastSpaceUnits) * kUnitMicros) +
                             " us to fit " + where};
        }
    }
    if (!carrier.note.empty())
        encoded.notes.insert(encoded.notes.begin(), carrier.note);
    return encoded;
}

} // namespace tavrel
