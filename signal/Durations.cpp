#include "signal/Durations.h"

namespace tavrel {

namespace {

constexpr std::uint32_t kMarkExtraUnits = 2;  // marks are stretched by 80 us
constexpr std::uint32_t kSpaceShortUnits = 2; // spaces above 80 us are shortened by as much
constexpr std::uint8_t kLengthMask = 0x7F;

std::uint32_t roundUpUnits(std::uint32_t micros)
{
    if (micros % kUnitMicros != 0)
        micros += kUnitMicros;
    return micros / kUnitMicros;
}

// Appends one mark or space of `units` as long-run bytes and a remainder; false when the
// block ended first (what fitted stays written).
bool emitElement(SignalBlock& block, std::size_t& at, std::uint32_t units, bool mark)
{
    const std::uint8_t longByte = mark ? kLongMarkByte : kLongSpaceByte;
    const std::uint8_t flag = mark ? kMarkFlag : 0;
    while (units != 0) {
        if (at == block.size())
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

EncodedBlock encodeBlock(std::uint8_t carrier, std::span<const BurstPair> pairs)
{
    EncodedBlock out;
    out.block[0] = carrier;
    out.pairs = pairs.size();
    std::size_t at = 1;
    bool full = false;
    for (const BurstPair& pair : pairs) {
        std::uint32_t onUnits = roundUpUnits(pair.onMicros);
        if (onUnits != 0)
            onUnits += kMarkExtraUnits;
        std::uint32_t offUnits = roundUpUnits(pair.offMicros);
        if (offUnits > kSpaceShortUnits)
            offUnits -= kSpaceShortUnits;
        full = full || !emitElement(out.block, at, onUnits, true) ||
               !emitElement(out.block, at, offUnits, false);
        if (full && (onUnits != 0 || offUnits != 0))
            break;
        ++out.pairsKept;
    }
    return out;
}

std::string EncodedBlock::cutNote() const
{
    return "too long for one block, " + std::to_string(pairsKept) + " of its " +
           std::to_string(pairs) + " pairs kept";
}

std::uint32_t unadjustedUnits(bool mark, std::uint32_t units)
{
    if (mark)
        return units > kMarkExtraUnits ? units - kMarkExtraUnits : 0;
    return units > kSpaceShortUnits ? units + kSpaceShortUnits : units;
}

std::vector<Stretch> blockRuns(std::span<const std::uint8_t> bytes)
{
    std::vector<Stretch> runs;
    std::uint32_t units = 0;
    bool mark = false;
    auto flush = [&] {
        if (units == 0)
            return;
        runs.push_back({mark, unadjustedUnits(mark, units) * kUnitMicros});
        units = 0;
    };
    for (std::size_t i = 1; i < bytes.size() && bytes[i] != 0; ++i) {
        const bool isMarkByte = isMark(bytes[i]);
        if (isMarkByte != mark)
            flush();
        mark = isMarkByte;
        units += bytes[i] & kLengthMask;
    }
    flush();
    return runs;
}

} // namespace tavrel
