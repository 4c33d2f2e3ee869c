#include "formats/Runs.h"

#include "formats/NamedCode.h"

#include <algorithm>

namespace tavrel {

std::vector<Stretch> sentRuns(const LibraryRecord& record)
{
    std::vector<Stretch> runs;
    for (const Stretch& run : blockRuns(std::span(record).first(kNameOffset))) {
        if (run.micros == 0 || (runs.empty() && !run.mark))
            continue;
        if (!runs.empty() && runs.back().mark == run.mark)
            runs.back().micros = addedMicros(runs.back().micros, run.micros);
        else
            runs.push_back(run);
    }
    return runs;
}

std::vector<RecordToWrite> recordsToWrite(const CodeLibrary& library)
{
    std::vector<RecordToWrite> records;
    for (std::size_t row = 0; row < kRecordCount; ++row) {
        const LibraryRecord& record = library.records[row];
        if (!holdsCode(record))
            continue;
        std::vector<Stretch> runs = sentRuns(record);
        std::string leftOut;
        if (runs.empty())
            leftOut =
                "row " + std::to_string(row) + ": no pulse before its first zero byte; left out";
        records.push_back({row, std::move(runs), std::move(leftOut)});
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
