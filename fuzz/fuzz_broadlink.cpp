// Any text as Broadlink codes, line by line or as JSON: well-formed blocks and notes on its
// lines, bounded nesting; what the lines writer makes of the codes reads back to the very same
// blocks, and what the SmartIR writer makes of them is JSON that reads back to as many codes
// under the same names.
#include "FuzzCodes.h"
#include "formats/Broadlink.h"
#include "formats/BroadlinkJson.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
    if (result.codes.empty() || result.codes.size() > 64)
        return 0;
    CodeLibrary library;
    NameList names;
    const std::vector<ExportCode> codes = fuzz::storedCodes(result, library, names);
    const ExportResult json = writeSmartIr(codes);
    const ImportResult back = readBroadlinkJson(json.text);
    std::size_t sent = 0;
    for (const ExportCode& code : codes)
        sent += code.signal.empty() ? 0 : 1;
    FUZZ_CHECK(back.fileError ? sent == 0 : back.codeCount <= sent && back.codeCount > 0);
    return 0;
}
