// A tool the build runs: for each protocol of the table, its carrier, the least and the most
// first mark and space of its frames and the length of its first frame as it renders them, and
// whether a LIRC remote describes it (its
// parameters' ends and values drawn between them), written as lines of C++ for
// lirc/LircCompact.cpp. The LIRC writer decodes a code only among the protocols whose first marks
// suit it, so a conversion reads the table's protocols but renders none of those a code cannot be.
//   tavrel_lirc_leads OUT.inc
#include "lirc/LircShape.h"
#include "protocols/Table.h"
#include "signal/IrSignal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    std::FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr)
        return 1;
    std::fputs("// Written by the build (lirc/LircLeads.cpp) from the protocol table: each\n"
               "// protocol's name, carrier (Hz, 0 for none), its frames' least and most first\n"
               "// mark and first space in microseconds (all 0 where any may be) and the\n"
               "// durations of its first frame with its gap (0 where they vary), and whether a\n"
               "// LIRC remote describes it (lirc/LircShape.h).\n",
               out);
    for (const tavrel::protocols::TableEntry& entry : tavrel::protocols::protocolTable()) {
        std::uint32_t least = std::numeric_limits<std::uint32_t>::max();
        std::uint32_t most = 0;
        std::uint32_t leastSpace = std::numeric_limits<std::uint32_t>::max();
        std::uint32_t mostSpace = 0;
        bool any = false;
        std::size_t length = 0; // of the first frame, where every rendering has the same
        bool sameLength = true;
        const tavrel::irp::Protocol* protocol = entry.protocol();
        std::mt19937_64 random(1);
        for (int k = 0; protocol != nullptr && k < 64 && !any; ++k) {
            tavrel::irp::Values values;
            for (const tavrel::irp::ParameterSpec& spec : protocol->parameters()) {
                const auto span = static_cast<std::uint64_t>(spec.max - spec.min);
                std::int64_t v = k == 0 ? spec.min : spec.max;
                if (k > 1)
                    v = spec.min +
                        static_cast<std::int64_t>(span == std::numeric_limits<std::uint64_t>::max()
                                                      ? random()
                                                      : random() % (span + 1));
                values.emplace_back(spec.name, v);
            }
            const tavrel::irp::RenderOutcome outcome = protocol->render(values);
            if (!outcome.signal) {
                any = k == 0; // a drawn set outside a constraint: the others stand
                continue;
            }
            tavrel::Durations press = outcome.signal->intro;
            press.insert(press.end(), outcome.signal->repeat.begin(), outcome.signal->repeat.end());
            std::size_t frame = press.size();
            for (std::size_t i = 1; i < press.size(); i += 2)
                if (press[i] >= 6000) { // a space that ends a frame, as the decoder takes it
                    frame = i + 1;
                    break;
                }
            sameLength = sameLength && (length == 0 || length == frame);
            length = frame;
            for (const auto* part : {&outcome.signal->intro, &outcome.signal->repeat})
                if (!part->empty()) {
                    least = std::min(least, part->front());
                    most = std::max(most, part->front());
                    const std::uint32_t space = part->size() > 1 ? (*part)[1] : 0;
                    leastSpace = std::min(leastSpace, space);
                    mostSpace = std::max(mostSpace, space);
                }
        }
        if (entry.name.find_first_of("\"\\") != std::string::npos)
            return 1; // never so: names are words
        if (protocol == nullptr || any || most == 0)
            least = most = leastSpace = mostSpace = 0;
        if (protocol == nullptr || any || !sameLength)
            length = 0;
        const long hz = protocol != nullptr ? std::lround(protocol->carrierHz()) : 0;
        const bool described = tavrel::lircDescription(entry.name).shape != nullptr;
        std::fprintf(out, "{\"%s\", %ld, %u, %u, %u, %u, %zu, %s},\n", entry.name.c_str(), hz,
                     least, most, leastSpace, mostSpace, length, described ? "true" : "false");
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
