// A tool the build runs: for each protocol of the table, what the LIRC writer needs of it (its
// IRP and the table's lines on it, whether a LIRC remote describes it and why not) and its
// carrier, the least and the most first mark and space of its frames and the length of its
// first frame as it renders them (its parameters' ends and values drawn between them), written
// as lines of C++ for lirc/LircCompact.cpp. The writer tries a code only on the protocols whose
// first marks suit it, laid out as the shapes written beside them (lirc/LircShape.h) say, and
// parses the IRP of the one it names: a conversion neither reads the whole table nor renders
// any of it.
//   tavrel_lirc_leads LEADS.inc SHAPES.inc
#include "lirc/LircShape.h"
#include "protocols/Table.h"
#include "signal/IrSignal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

namespace {

// A C++ string literal of the text.
std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\%03o", static_cast<unsigned char>(c));
            out += escaped;
            continue;
        }
        out += c;
    }
    return out + "\"";
}

std::string number(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

std::string flag(bool value)
{
    return value ? "true" : "false";
}

std::string bitsOf(const std::vector<bool>& bits)
{
    std::string out = "{";
    for (const bool bit : bits)
        out += flag(bit) + ",";
    return out + "}";
}

std::string partsOf(const tavrel::LircSymbol& parts)
{
    std::string out = "{";
    for (const tavrel::LircPart& part : parts)
        out += "{" + flag(part.mark) + "," + number(part.micros) + "},";
    return out + "}";
}

// The shape as a C++ expression that makes it.
std::string shapeOf(const tavrel::LircShape& s)
{
    const char* codings[] = {"SpaceEnc", "Rcmm", "Biphase"};
    const char* repeats[] = {"Frame", "FrameWithoutHeader", "Ditto"};
    std::string out =
        "LircShape{" + quoted(s.protocol) + ", LircCoding::" + codings[static_cast<int>(s.coding)] +
        ", " + flag(s.header) + ", " + flag(s.plead) + ", " + flag(s.pre) + ", " + flag(s.post) +
        ", " + flag(s.ptrail) + ", " + flag(s.foot) +
        ", LircRepeat::" + repeats[static_cast<int>(s.repeat)] + ", " + flag(s.repeatHeader) +
        ", " + flag(s.constLength) + ", " + std::to_string(s.preBits) + ", " +
        std::to_string(s.dataBits) + ", " + std::to_string(s.postBits) + ", " +
        bitsOf(s.doubleWidth) + ", " + std::to_string(s.toggleBit) + ", {";
    for (const double v : s.nominal)
        out += number(v) + ",";
    out += "}, {";
    for (const std::uint32_t v : s.rounded)
        out += std::to_string(v) + "u,";
    out += "}, " + number(s.gapMicros) + ", " + number(s.dittoGapMicros) + ", " +
           flag(s.dittoConstLength) + ", {";
    for (const tavrel::LircElement& e : s.frame)
        out += "{" + flag(e.fixed) + ", {" + flag(e.part.mark) + "," + number(e.part.micros) +
               "}, " + std::to_string(e.set) + ", " + std::to_string(e.constant) +
               ", static_cast<LircTiming>(" + std::to_string(static_cast<int>(e.timing)) + ")},";
    out += "}, {";
    for (const auto& set : s.sets) {
        out += "{";
        for (const tavrel::LircSymbol& symbol : set)
            out += partsOf(symbol) + ",";
        out += "},";
    }
    out += "}, {";
    for (const auto& set : s.setBits) {
        out += "{";
        for (const std::vector<bool>& bits : set)
            out += bitsOf(bits) + ",";
        out += "},";
    }
    return out + "}}";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    std::FILE* out = std::fopen(argv[1], "w");
    std::FILE* shapes = std::fopen(argv[2], "w");
    if (out == nullptr || shapes == nullptr)
        return 1;
    std::fputs("// Written by the build (lirc/LircLeads.cpp) from the protocol table: the body\n"
               "// of a switch on a protocol's place in the table that returns its shape, for\n"
               "// each protocol a LIRC remote describes (lirc/LircShape.h).\n",
               shapes);
    std::size_t place = 0;
    std::fputs("// Written by the build (lirc/LircLeads.cpp) from the protocol table: each\n"
               "// protocol's name, IRP, prefer-over, hide-default and decode-as, why no LIRC\n"
               "// remote describes it (empty where one does), its carrier (Hz, 0 for none),\n"
               "// its frames' least and most first mark and first space in microseconds (all\n"
               "// 0 where any may be), the durations of its first frame with its gap (0 where\n"
               "// they vary), and whether a LIRC remote describes it (lirc/LircShape.h).\n",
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
        if (protocol == nullptr || any || most == 0)
            least = most = leastSpace = mostSpace = 0;
        if (protocol == nullptr || any || !sameLength)
            length = 0;
        const long hz = protocol != nullptr ? std::lround(protocol->carrierHz()) : 0;
        const tavrel::LircDescription description = tavrel::lircDescription(entry.name);
        if (description.shape != nullptr)
            std::fprintf(shapes, "case %zu:\n    return %s;\n", place,
                         shapeOf(*description.shape).c_str());
        ++place;
        std::string preferOver;
        for (const std::string& name : entry.preferOver)
            preferOver += (preferOver.empty() ? "" : ",") + name;
        std::string hideDefault;
        for (const std::string& name : entry.hideDefault)
            hideDefault += (hideDefault.empty() ? "" : ",") + name;
        std::fprintf(out, "{%s, %s, %s, %s, %s, %s, %ld, %u, %u, %u, %u, %zu, %s},\n",
                     quoted(entry.name).c_str(), quoted(entry.irp).c_str(),
                     quoted(preferOver).c_str(), quoted(hideDefault).c_str(),
                     quoted(entry.decodeAs).c_str(), quoted(description.whyNot).c_str(), hz, least,
                     most, leastSpace, mostSpace, length, description.shape ? "true" : "false");
    }
    const bool closed = std::fclose(out) == 0;
    return std::fclose(shapes) == 0 && closed ? 0 : 1;
}
