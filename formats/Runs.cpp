#include "formats/Runs.h"

#include "formats/NamedCode.h"

namespace tavrel {

std::vector<RecordToWrite> recordsToWrite(std::span<const ExportCode> codes)
{
    std::vector<RecordToWrite> records;
    records.reserve(codes.size());
    for (const ExportCode& code : codes) {
        std::vector<Stretch> runs = sentRuns(code.signal);
        std::string leftOut;
        if (runs.empty())
            leftOut = code.label + ": no pulse to send; left out";
        records.push_back({&code, std::move(runs), std::move(leftOut)});
    }
    return records;
}

std::vector<BurstPair> burstPairs(std::span<const std::uint32_t> durations)
{
    std::vector<BurstPair> pairs;
    pairs.reserve(durations.size() / 2 + 1);
    for (std::size_t i = 0; i < durations.size(); i += 2)
        pairs.push_back({durations[i], i + 1 < durations.size() ? durations[i + 1] : 0});
    return pairs;
}

} // namespace tavrel
