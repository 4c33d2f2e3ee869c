// Any text as a LIRC remote file, through LIRC's own parser and renderer: no crash, no leak,
// and every code a well-formed block.
#include "FuzzCheck.h"
#include "formats/Lirc.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tavrel;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ImportResult result = readLircRemote(text, "fuzz.conf");
    for (const NamedBlock& code : result.codes) {
        bool tail = false;
        for (std::size_t i = 1; i < code.block.size(); ++i) {
            tail = tail || code.block[i] == 0;
            FUZZ_CHECK(!tail || code.block[i] == 0);
            FUZZ_CHECK(code.block[i] != 0xFF && code.block[i] != 0x7F);
        }
    }
    return 0;
}
