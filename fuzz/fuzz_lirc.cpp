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
    for (const NamedSignal& code : result.codes) {
        const SignalBlock block = code.recordBlock();
        bool tail = false;
        for (std::size_t i = 1; i < block.size(); ++i) {
            tail = tail || block[i] == 0;
            FUZZ_CHECK(!tail || block[i] == 0);
            FUZZ_CHECK(block[i] != 0xFF && block[i] != 0x7F);
        }
    }
    return 0;
}
