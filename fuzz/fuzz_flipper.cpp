// Any text as a Flipper Zero IR file: well-formed blocks and notes on its lines, the sniff
// taking every file the reader reads; what the writer makes of the codes reads back as as
// many codes, the very same blocks for those it writes raw.
#include "FuzzCodes.h"
#include "formats/Flipper.h"
#include "formats/FlipperProtocols.h"
#include "protocols/Decode.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tavrel;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ImportResult result = readFlipper(text, "fuzz");
    fuzz::checkResult(result, text);
    FUZZ_CHECK(result.fileError || looksLikeFlipper(text));
    fuzz::checkRoundTrip(result, writeFlipper, readFlipper, [&](std::size_t row) {
        const SignalBlock block = result.codes[row].recordBlock();
        std::string note;
        // Written parsed, rendered anew, or raw, the very block again.
        return !flipperEntryOf(decodeBlock(block), carrierHzOfByte(block[0]), note);
    });
    return 0;
}
