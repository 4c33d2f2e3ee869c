// The tests' view of a block as pairs and runs: burst pairs to encode (the expected side of a
// reader's test, through the codec's element writer) and the runs a block holds as stored
// (through the codec's run reader). Tavrel itself speaks signals (signal/IrSignal.h); these
// shapes are the tests' own, to state expectations briefly.
#pragma once

#include "signal/Durations.h"

#include <cstdint>
#include <span>
#include <vector>

namespace tavrel {

// One burst pair: carrier on, then off, in microseconds; either may be 0.
struct BurstPair {
    std::uint32_t onMicros = 0;
    std::uint32_t offMicros = 0;
};

// The pairs in order after the carrier byte, by the codec's element writer.
inline EncodedBlock encodeBlock(std::uint8_t carrier, std::span<const BurstPair> pairs,
                                Destination destination = Destination::DataArea)
{
    std::vector<std::uint32_t> durations;
    durations.reserve(2 * pairs.size());
    for (const BurstPair& pair : pairs)
        durations.insert(durations.end(), {pair.onMicros, pair.offMicros});
    return encodeBlock(carrier, std::span<const std::uint32_t>(durations), destination);
}

// Durations in microseconds, pulse first and alternating, as burst pairs; a last pulse
// without its space gets a space of 0.
inline std::vector<BurstPair> burstPairs(std::span<const std::uint32_t> durations)
{
    std::vector<BurstPair> pairs;
    pairs.reserve(durations.size() / 2 + 1);
    for (std::size_t i = 0; i < durations.size(); i += 2)
        pairs.push_back({durations[i], i + 1 < durations.size() ? durations[i + 1] : 0});
    return pairs;
}

// One run of a block as stored (forEachStoredRun).
struct Stretch {
    bool mark = false;
    std::uint32_t micros = 0;
    friend bool operator==(const Stretch&, const Stretch&) = default;
};

// The runs of elements 1 up to the first zero byte (or the last byte given).
inline std::vector<Stretch> blockRuns(std::span<const std::uint8_t> bytes)
{
    std::vector<Stretch> runs;
    forEachStoredRun(bytes, [&](bool mark, std::uint32_t micros) {
        runs.push_back({mark, micros});
        return true;
    });
    return runs;
}

} // namespace tavrel
