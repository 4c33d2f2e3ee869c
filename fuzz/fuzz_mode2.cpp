// Any text as mode2 pulse and space text: well-formed blocks and notes on its lines; what the
// writer makes of the codes reads back to the very same blocks, but for a record whose gap is
// beyond 120 ms (a code cut inside a long space: the writer notes that it reads back held).
#include "FuzzCodes.h"
#include "formats/Mode2.h"
#include "formats/SkippedLines.h"
#include "signal/IrSignal.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tavrel;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ImportResult result = readMode2(text, "fuzz");
    fuzz::checkResult(result, text);
    // Notes on lines are bounded whatever the text; a code read has at most two of its own.
    FUZZ_CHECK(result.notes.size() <= kNotedLines + 1 + 2 * result.codeCount);
    fuzz::checkRoundTrip(result, writeMode2, readMode2, [&](std::size_t row) {
        const Durations sent = blockSignal(result.codes[row].recordBlock()).intro;
        return sent.empty() || sent.back() <= 120000;
    });
    return 0;
}
