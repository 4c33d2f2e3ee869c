// Any text as a Global Cache sendir list: well-formed blocks and notes on its lines; a text
// that the sniff takes holds a sendir line; what the writer makes of the codes reads back to
// the very same blocks wherever a carrier period is at most a unit (25 kHz and more).
#include "FuzzCodes.h"
#include "formats/GlobalCache.h"
#include "formats/SkippedLines.h"
#include "signal/Durations.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tavrel;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ImportResult result = readGlobalCache(text, "fuzz");
    fuzz::checkResult(result, text);
    // Notes on lines are bounded whatever the text; a code read has at most two of its own.
    FUZZ_CHECK(result.notes.size() <= kNotedLines + 1 + 2 * result.codeCount);
    FUZZ_CHECK(result.codes.empty() || looksLikeGlobalCache(text)); // a code needs a sendir line
    fuzz::checkRoundTrip(result, writeGlobalCache, readGlobalCache, [&](std::size_t row) {
        return carrierHzOfByte(result.codes[row].recordBlock()[0]) >= 25000;
    });
    return 0;
}
