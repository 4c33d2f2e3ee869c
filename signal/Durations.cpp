#include "signal/Durations.h"

#include "signal/IrSignal.h"

#include <algorithm>
#include <cstdint>

namespace tavrel {

namespace {

constexpr std::uint32_t kMarkExtraUnits = 2;  // marks are stretched by 80 us
constexpr std::uint32_t kSpaceShortUnits = 2; // spaces above 80 us are shortened by as much

std::uint32_t roundUpUnits(std::uint32_t micros)
{
    return micros / kUnitMicros + (micros % kUnitMicros != 0 ? 1 : 0); // no overflow near 2^32
}

// Appends one mark or space of `units` as long-run bytes and a remainder; false when the
// destination ended at `end` first (what fitted stays written).
bool emitElement(SignalBlock& block, std::size_t& at, std::size_t end, std::uint32_t units,
                 bool mark)
{
    const std::uint8_t longByte = mark ? kLongMarkByte : kLongSpaceByte;
    const std::uint8_t flag = mark ? kMarkFlag : 0;
    while (units != 0) {
        if (at == end)
            return false;
        if (units < kLongRunUnits) {
            block[at++] = static_cast<std::uint8_t>(flag | units);
            return true;
        }
        block[at++] = longByte;
        units -= kLongRunUnits;
    }
    return true;
}

} // namespace

std::uint8_t carrierByteForHz(std::uint32_t hz)
{
    return static_cast<std::uint8_t>(kBlockClockHz / (hz == 0 ? 1 : hz) - 1);
}

std::uint32_t carrierHzOfByte(std::uint8_t carrier)
{
    return kBlockClockHz / (std::uint32_t{carrier} + 1);
}

HeldCarrier heldCarrier(std::uint32_t hz)
{
    // 4608000 / hz - 1 lies within 0..255 exactly when 4608000 / hz lies within 1..256.
    const std::uint32_t divisor = hz == 0 ? 0 : kBlockClockHz / hz;
    if (divisor >= 1 && divisor <= 256)
        return {static_cast<std::uint8_t>(divisor - 1), {}};
    const bool low = divisor > 256 || hz == 0;
    const std::uint32_t nearest = low ? kLowestCarrierHz : kHighestCarrierHz;
    return {low ? std::uint8_t{255} : std::uint8_t{0},
            "carrier " + std::to_string(hz) + " Hz is beyond what a block holds (" +
                std::to_string(kLowestCarrierHz) + " to " + std::to_string(kHighestCarrierHz) +
                " Hz): stored as " + std::to_string(nearest) + " Hz"};
}

EncodedBlock encodeBlock(std::uint8_t carrier, std::span<const std::uint32_t> durations,
                         Destination destination)
{
    EncodedBlock out;
    out.block[0] = carrier;
    out.pairs = durations.size() / 2 + durations.size() % 2;
    out.destination = destination;
    const std::size_t end = 1 + elementCapacity(destination);
    std::size_t at = 1;
    bool full = false;
    for (std::size_t i = 0; i < durations.size(); i += 2) {
        std::uint32_t onUnits = roundUpUnits(durations[i]);
        if (onUnits != 0)
            onUnits += kMarkExtraUnits;
        std::uint32_t offUnits = roundUpUnits(i + 1 < durations.size() ? durations[i + 1] : 0);
        if (offUnits > kSpaceShortUnits)
            offUnits -= kSpaceShortUnits;
        full = full || !emitElement(out.block, at, end, onUnits, true) ||
               !emitElement(out.block, at, end, offUnits, false);
        if (full && (onUnits != 0 || offUnits != 0))
            break;
        ++out.pairsKept;
    }
    if (out.cut())
        out.notes.push_back(out.cutNote());
    return out;
}

std::string EncodedBlock::cutNote() const
{
    const std::string where =
        destination == Destination::DataArea
            ? "one block"
            : "a library record (" + std::to_string(kRecordElements) + " bytes)";
    return "too long for " + where + ", " + std::to_string(pairsKept) + " of its " +
           std::to_string(pairs) + " pairs kept";
}

std::uint32_t unadjustedUnits(bool mark, std::uint32_t units)
{
    if (mark)
        return units > kMarkExtraUnits ? units - kMarkExtraUnits : 0;
    return units > kSpaceShortUnits ? units + kSpaceShortUnits : units;
}

bool hasPulse(std::span<const std::uint8_t> bytes)
{
    bool found = false;
    forEachStoredRun(bytes, [&](bool mark, std::uint32_t micros) {
        found = mark && micros > 0;
        return !found;
    });
    return found;
}

std::uint32_t periodsToMicros(std::uint64_t count, Period period)
{
    if (period.den == 0)
        return 0;
    // Counts come from 16-bit or 32-bit fields and periods are short: no overflow before the cap.
    const std::uint64_t micros = (count * period.num + period.den / 2) / period.den;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(micros, UINT32_MAX));
}

std::uint64_t periodsForMicros(std::uint32_t micros, Period period)
{
    const std::uint32_t units = roundUpUnits(micros);
    if (units == 0 || period.num == 0 || period.den == 0)
        return 0;
    const std::uint64_t below = std::uint64_t{units - 1} * kUnitMicros; // must be exceeded
    const std::uint64_t top = std::uint64_t{units} * kUnitMicros;       // must not be
    std::uint64_t count = below * period.den / period.num;
    // At most a few steps: each adds one period to a start at most a period short.
    while (periodsToMicros(count, period) <= below)
        ++count;
    if (periodsToMicros(count, period) <= top)
        return count;
    const std::uint64_t nearest =
        (std::uint64_t{micros} * period.den + period.num / 2) / period.num;
    return std::max<std::uint64_t>(nearest, 1);
}

// The codec's block -> signal (signal/IrSignal.h), here beside the run reader it rests on: runs
// of no length left out and alike neighbours merged, so that marks and spaces alternate from
// the first mark on; the block's last space is the gap (0 where it ends with a mark). LIRC's
// raw codes (the export) and the devices send exactly this.
IrSignal blockSignal(std::span<const std::uint8_t> bytes)
{
    IrSignal signal;
    if (bytes.empty())
        return signal;
    signal.carrierHz = carrierHzOfByte(bytes[0]);
    Durations& durations = signal.intro;
    durations.reserve(64); // most codes', without growing
    bool lastMark = false; // the kind of durations.back()
    forEachStoredRun(bytes, [&](bool mark, std::uint32_t micros) {
        if (micros == 0 || (durations.empty() && !mark))
            return true;
        if (!durations.empty() && lastMark == mark)
            durations.back() = durations.back() > UINT32_MAX - micros
                                   ? UINT32_MAX // held at the largest, never wrapped round
                                   : durations.back() + micros;
        else
            durations.push_back(micros);
        lastMark = mark;
        return true;
    });
    if (!durations.empty() && lastMark)
        durations.push_back(0);
    return signal;
}

} // namespace tavrel
