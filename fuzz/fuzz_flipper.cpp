// Any text as a Flipper Zero IR file: well-formed blocks and notes on its lines, the sniff
// taking every file the reader reads; what the writer makes of the codes reads back as as
// many codes, the very same blocks for those it writes raw; and written straight from the
// signals read, as a conversion writes them, a raw entry comes back the very same signal.
#include "FuzzCodes.h"
#include "formats/Flipper.h"
#include "formats/FlipperProtocols.h"
#include "protocols/Decode.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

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
        return !flipperEntryOf(blockSignal(block), note);
    });
    if (result.codes.empty() || result.codes.size() > 64)
        return 0;
    std::vector<ExportCode> codes;
    for (std::size_t i = 0; i < result.codes.size(); ++i)
        codes.push_back({result.codes[i].signal, result.codes[i].name, i + 1, "fuzz"});
    const ImportResult back = readFlipper(writeFlipper(codes).text, "fuzz");
    FUZZ_CHECK(back.codes.size() == codes.size());
    for (std::size_t i = 0; i < codes.size() && i < back.codes.size(); ++i) {
        const IrSignal& signal = codes[i].signal;
        std::string note;
        if (!flipperEntryOf(signal, note))
            FUZZ_CHECK(back.codes[i].signal == signal); // raw: its numbers as read
    }
    return 0;
}
