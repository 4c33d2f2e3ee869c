#include "formats/Runs.h"

#include "formats/NamedCode.h"

namespace tavrel {

std::vector<RecordToWrite> recordsToWrite(std::span<const ExportCode> codes)
{
    std::vector<RecordToWrite> records;
    records.reserve(codes.size());
    for (const ExportCode& code : codes) {
        Durations runs = sentDurations(code.signal);
        if (!runs.empty() && runs.back() == 0)
            runs.pop_back(); // no gap: the code ends with its last mark
        std::string leftOut;
        if (runs.empty())
            leftOut = code.label + ": no pulse to send; left out";
        records.push_back({&code, std::move(runs), std::move(leftOut)});
    }
    return records;
}

} // namespace tavrel
