// Any text as IRP notation: it parses into a protocol or an error that points into the text;
// a protocol renders its parameters at their least values or says why, and what it renders
// decodes, each decode's values within their ranges and rendering again.
#include "FuzzCheck.h"
#include "protocols/irp/Irp.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tavrel;
    using namespace tavrel::irp;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const Protocol::Parsed parsed = Protocol::parse(text);
    if (!parsed.protocol) {
        FUZZ_CHECK(parsed.error.offset <= text.size());
        FUZZ_CHECK(parsed.error.column >= 1 && parsed.error.line >= 1);
        FUZZ_CHECK(!parsed.error.message.empty());
        return 0;
    }
    const Protocol& protocol = *parsed.protocol;
    Values least;
    for (const ParameterSpec& parameter : protocol.parameters())
        if (!parameter.hasDefault)
            least.emplace_back(parameter.name, parameter.min);
    const RenderOutcome outcome = protocol.render(least);
    FUZZ_CHECK(outcome.signal.has_value() == outcome.error.empty());
    if (!outcome.signal)
        return 0;
    for (const Values& values : protocol.decode(*outcome.signal)) {
        FUZZ_CHECK(values.size() == protocol.parameters().size());
        for (std::size_t p = 0; p < values.size(); ++p) {
            const ParameterSpec& parameter = protocol.parameters()[p];
            FUZZ_CHECK(values[p].first == parameter.name);
            FUZZ_CHECK(values[p].second >= parameter.min && values[p].second <= parameter.max);
        }
        FUZZ_CHECK(protocol.render(values).signal.has_value());
    }
    return 0;
}
