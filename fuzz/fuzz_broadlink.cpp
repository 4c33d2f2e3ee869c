// Any text as Broadlink codes, line by line or as JSON: well-formed blocks and notes on its
// lines, bounded nesting; what the writer makes of the codes reads back to the very same
// blocks.
#include "FuzzCodes.h"
#include "formats/Broadlink.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tavrel;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ImportResult result = readBroadlink(text, "fuzz");
    fuzz::checkResult(result, text);
    // Codes read from a packet are at 38 kHz; a Pronto code in JSON keeps its own carrier.
    fuzz::checkRoundTrip(result, writeBroadlink, readBroadlink, [&](std::size_t row) {
        return result.codes[row].recordBlock()[0] == heldCarrier(38000).byte;
    });
    return 0;
}
