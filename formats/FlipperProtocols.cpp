#include "formats/FlipperProtocols.h"

#include "protocols/Table.h"
#include "protocols/irp/Irp.h"

#include <algorithm>
#include <array>

namespace tavrel {

namespace {

// Panasonic's maker code in Kaseikyo's 16-bit vendor field.
constexpr std::uint32_t kPanasonicVendor = 0x2002;

// The widths Flipper gives each protocol's address and command, in bits, and the carrier it
// sends the protocol at.
struct Widths {
    std::string_view protocol;
    unsigned addressBits;
    unsigned commandBits;
    std::uint32_t carrierHz;
};
constexpr std::array<Widths, 14> kWidths = {{
    {"NEC", 8, 8, 38000},
    {"NECext", 16, 16, 38000},
    {"NEC42", 13, 8, 38000},
    {"NEC42ext", 26, 16, 38000},
    {"Samsung32", 8, 8, 38000},
    {"RC6", 8, 8, 36000},
    {"RC5", 5, 8, 36000}, // 7-bit commands, and the whole word after the start bit (below)
    {"RC5X", 5, 7, 36000},
    {"SIRC", 5, 7, 40000},
    {"SIRC15", 8, 7, 40000},
    {"SIRC20", 13, 7, 40000},
    {"Kaseikyo", 26, 10, 37000},
    {"RCA", 4, 8, 38000},
    {"Pioneer", 8, 8, 40000},
}};

// NECext with any 16-bit command, as Flipper's encoder sends it: NEC1's frame and ditto, the
// address's two bytes and the command's two bytes each least significant bit first. The IRP
// database's NEC1-f16.
constexpr std::string_view kNec1F16 = "NEC1-f16";
constexpr std::string_view kNec1F16Irp = "{38.4k,564}<1,-1|1,-3>(16,-8,D:8,S:8,F:16,1,^108m,"
                                         "(16,-4,1,^108m)*)[D:0..255,S:0..255,F:0..65535]";

const irp::Protocol& nec1F16()
{
    static const irp::Protocol protocol = [] {
        auto parsed = irp::Protocol::parse(kNec1F16Irp);
        return std::move(*parsed.protocol);
    }();
    return protocol;
}

// A code's carrier that Flipper's own for a protocol stands in for: within a tenth of it.
constexpr std::uint32_t kCarrierTolerance = 10; // the own carrier divided by this

std::string hex(std::uint32_t value)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    do {
        text.insert(text.begin(), kDigits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    return "0x" + text;
}

std::uint32_t param(const Decode& decode, std::string_view name)
{
    for (const auto& [key, value] : decode.params)
        if (key == name)
            return value;
    return 0;
}

bool hasParam(const Decode& decode, std::string_view name)
{
    return std::any_of(decode.params.begin(), decode.params.end(),
                       [&](const auto& p) { return p.first == name; });
}

} // namespace

FlipperCode tavrelCodeOf(const FlipperMessage& m)
{
    const auto widths = std::find_if(kWidths.begin(), kWidths.end(),
                                     [&](const Widths& w) { return w.protocol == m.protocol; });
    if (widths == kWidths.end())
        return {{}, {}, "protocol " + quotedText(m.protocol) + " is not one Flipper files use"};
    const auto fits = [](std::uint32_t value, unsigned bits) {
        return bits >= 32 || value < (std::uint32_t{1} << bits);
    };
    if (!fits(m.address, widths->addressBits))
        return {{},
                {},
                "address " + hex(m.address) + " is wider than " + m.protocol + "'s " +
                    std::to_string(widths->addressBits) + " bits"};
    if (!fits(m.command, widths->commandBits))
        return {{},
                {},
                "command " + hex(m.command) + " is wider than " + m.protocol + "'s " +
                    std::to_string(widths->commandBits) + " bits"};

    const std::uint32_t a = m.address;
    const std::uint32_t c = m.command;
    const std::string_view p = m.protocol;
    if (p == "NEC")
        return {"NEC1", {{"D", a}, {"F", c}}, {}};
    if (p == "NECext") {
        const std::uint32_t f = c & 0xFF;
        if ((c >> 8) != (~f & 0xFF)) // the command's 16 bits sent as they are
            return {std::string(kNec1F16), {{"D", a & 0xFF}, {"S", a >> 8}, {"F", c}}, {}};
        return {"NEC1", {{"D", a & 0xFF}, {"S", a >> 8}, {"F", f}}, {}};
    }
    if (p == "Samsung32")
        return {"NECx2", {{"D", a}, {"S", a}, {"F", c}}, {}};
    if (p == "RC6")
        return {"RC6", {{"D", a}, {"F", c}}, {}};
    if (p == "RC5" && c < 128) // F's seventh bit sent in the second start bit, as RC5X does
        return {"RC5", {{"D", a}, {"F", c}}, {}};
    if (p == "RC5") {
        // A command byte with its top bit set is no RC5 command: such entries (files converted
        // from IR Plus's lists) hold the 13 bits after RC5's first start bit in the address's
        // low byte and the command, most significant first: the second start bit (F's
        // seventh, inverted), the toggle, the 5-bit system, F's low six bits.
        const std::uint32_t word = a << 8 | c;
        const std::uint32_t f = (word & 63) | ((word >> 12 & 1) == 0 ? 64u : 0u);
        return {"RC5", {{"D", word >> 6 & 31}, {"F", f}, {"T", word >> 11 & 1}}, {}};
    }
    if (p == "RC5X") // the second start bit clear: the command's seventh bit, always set
        return {"RC5", {{"D", a}, {"F", 64 | (c & 63)}}, {}};
    if (p == "SIRC")
        return {"Sony12", {{"D", a}, {"F", c}}, {}};
    if (p == "SIRC15")
        return {"Sony15", {{"D", a}, {"F", c}}, {}};
    if (p == "SIRC20")
        return {"Sony20", {{"D", a & 0x1F}, {"S", a >> 5}, {"F", c}}, {}};
    if (p == "Kaseikyo") {
        // Address: ID (2 bits) << 24 | vendor (16) << 8 | genre 1 (4) << 4 | genre 2 (4);
        // the command's 10 bits follow genre 2, the ID after them.
        const std::uint32_t vendor = (a >> 8) & 0xFFFF;
        const std::uint32_t genre1 = (a >> 4) & 0xF;
        const std::uint32_t s = (a & 0xF) | (c & 0xF) << 4;
        const std::uint32_t f = (c >> 4) | (a >> 24) << 6;
        if (vendor == kPanasonicVendor) // its vendor parity nibble is 0
            return {"Panasonic", {{"D", genre1 << 4}, {"S", s}, {"F", f}}, {}};
        return {"Kaseikyo",
                {{"M", vendor & 0xFF}, {"N", vendor >> 8}, {"D", genre1}, {"S", s}, {"F", f}},
                {}};
    }
    if (p == "RCA") // Flipper sends RCA at its common 38 kHz
        return {"RCA-38", {{"D", a}, {"F", c}}, {}};
    if (p == "Pioneer") // NEC's frame of address, ~address, command, ~command on 40 kHz
        return {"Pioneer", {{"D", a}, {"F", c}}, {}};
    if (p == "NEC42") // 13-bit address and its complement, command and its complement
        return {"NEC42", {{"D", a}, {"F", c}}, {}};
    if (p == "NEC42ext") {
        const std::uint32_t f = c & 0xFF;
        if ((c >> 8) != (~f & 0xFF))
            return {{},
                    {},
                    "NEC42ext with a command of two bytes that are no complements has "
                    "no protocol Tavrel renders"};
        return {"NEC42", {{"D", a & 0x1FFF}, {"S", a >> 13}, {"F", f}}, {}};
    }
    return {{}, {}, m.protocol + " has no protocol Tavrel renders"};
}

std::optional<FlipperMessage> flipperMessageOf(const Decode& decode, std::string& note)
{
    const std::string& p = decode.protocol;
    const std::uint32_t d = param(decode, "D");
    const std::uint32_t s = param(decode, "S");
    const std::uint32_t f = param(decode, "F");
    if ((p == "RC5" || p == "RC6") && param(decode, "T") != 0)
        note = "toggle bit T=1 is not written; Flipper sets it itself";
    if (p == "NEC1") {
        if (!hasParam(decode, "S") || s == (~d & 0xFF))
            return FlipperMessage{"NEC", d, f};
        return FlipperMessage{"NECext", d | s << 8, f | (~f & 0xFF) << 8};
    }
    if (p == kNec1F16) // NEC's frame with a command of two bytes that are no complements
        return FlipperMessage{"NECext", d | (hasParam(decode, "S") ? s : 255 - d) << 8, f};
    if (p == "NECx2" && s == d)
        return FlipperMessage{"Samsung32", d, f};
    if (p == "RC6")
        return FlipperMessage{"RC6", d, f};
    if (p == "RC5")
        // RC5X as Flipper's files hold it: the command's low six bits, the seventh implied.
        return f < 64 ? FlipperMessage{"RC5", d, f} : FlipperMessage{"RC5X", d, f & 63};
    if (p == "Sony12")
        return FlipperMessage{"SIRC", d, f};
    if (p == "Sony15")
        return FlipperMessage{"SIRC15", d, f};
    if (p == "Sony20")
        return FlipperMessage{"SIRC20", d | s << 5, f};
    if (p == "Panasonic" || p == "Kaseikyo") {
        const bool panasonic = p == "Panasonic";
        if (panasonic && (d & 0xF) != 0)
            return std::nullopt; // a vendor parity nibble Kaseikyo's address has no room for
        const std::uint32_t vendor =
            panasonic ? kPanasonicVendor : param(decode, "M") | param(decode, "N") << 8;
        const std::uint32_t genre1 = panasonic ? d >> 4 : d;
        const std::uint32_t address = (f >> 6) << 24 | vendor << 8 | genre1 << 4 | (s & 0xF);
        return FlipperMessage{"Kaseikyo", address, (s >> 4) | (f & 0x3F) << 4};
    }
    if (p == "RCA-38" || p == "RCA")
        return FlipperMessage{"RCA", d, f};
    if (p == "Pioneer" && (!hasParam(decode, "S") || s == (~d & 0xFF)))
        return FlipperMessage{"Pioneer", d, f};
    if (p == "NEC42") {
        if (!hasParam(decode, "S") || s == (~d & 0x1FFF))
            return FlipperMessage{"NEC42", d, f};
        return FlipperMessage{"NEC42ext", d | s << 13, f | (~f & 0xFF) << 8};
    }
    return std::nullopt;
}

std::string quotedText(std::string_view text)
{
    constexpr std::size_t kMostBytes = 40;
    std::size_t end = std::min(text.size(), kMostBytes);
    while (end < text.size() && end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end; // not into a character's continuation bytes
    std::string out = "\"";
    for (const char c : text.substr(0, end)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            static constexpr char kHex[] = "0123456789ABCDEF";
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        } else {
            out += c;
        }
    }
    out += '"';
    if (end < text.size())
        out += "...";
    return out;
}

std::uint32_t flipperCarrierHz(std::string_view protocol)
{
    for (const Widths& w : kWidths)
        if (w.protocol == protocol)
            return w.carrierHz;
    return 0;
}

std::optional<IrSignal> flipperSignalOf(const FlipperCode& code, std::string& why)
{
    if (code.protocol == kNec1F16) {
        irp::Values values;
        for (const auto& [name, value] : code.params)
            values.emplace_back(name, value);
        irp::RenderOutcome outcome = nec1F16().render(values);
        if (!outcome.signal)
            why = code.protocol + ": " + outcome.error;
        return std::move(outcome.signal);
    }
    const RenderResult rendered = renderCode(code.protocol, code.params);
    if (!rendered.code) {
        why = code.protocol + ": " + rendered.error;
        return std::nullopt;
    }
    return *rendered.code;
}

std::optional<FlipperMessage> flipperEntryOf(const IrSignal& signal, std::string& note)
{
    const std::uint32_t carrierHz = signal.carrierOr(kUnstatedCarrierHz);
    const auto nearOwn = [&](const FlipperMessage& message) {
        const std::uint32_t own = flipperCarrierHz(message.protocol);
        const std::uint32_t off = carrierHz > own ? carrierHz - own : own - carrierHz;
        return off <= own / kCarrierTolerance;
    };
    const std::vector<Decode> decodes = decodeSignal(signal);
    for (const Decode& decode : decodes) {
        std::string said;
        std::optional<FlipperMessage> message = flipperMessageOf(decode, said);
        if (!message)
            continue;
        if (!nearOwn(*message))
            return std::nullopt; // the first decode Flipper has is the code; sent raw
        note = std::move(said);
        return message;
    }
    // A Kaseikyo frame a vendor's own protocol names (Denon-K for vendor 84, 50) is Flipper's
    // Kaseikyo all the same.
    if (const protocols::TableEntry* kaseikyo = protocols::findTableProtocol("Kaseikyo");
        kaseikyo != nullptr && kaseikyo->protocol() != nullptr) {
        for (const irp::Values& values : kaseikyo->protocol()->decode(signal)) {
            Decode decode{"Kaseikyo", {}};
            for (const auto& [name, value] : values)
                decode.params.emplace_back(name, static_cast<std::uint32_t>(value));
            std::string said;
            std::optional<FlipperMessage> message = flipperMessageOf(decode, said);
            if (message && nearOwn(*message))
                return message;
        }
    }
    // NEC's frame with a command of two bytes that are not each other's complement (or a
    // protocol of the table that is such a frame, as Apple's): Flipper's NECext sends it.
    const std::vector<irp::Values> read = nec1F16().decode(signal);
    if (read.empty())
        return std::nullopt;
    std::uint32_t d = 0;
    std::uint32_t s = 0;
    std::uint32_t f = 0;
    for (const auto& [name, value] : read.front())
        (name == "D" ? d : name == "S" ? s : f) = static_cast<std::uint32_t>(value);
    FlipperMessage message{"NECext", d | s << 8, f};
    if (!nearOwn(message))
        return std::nullopt;
    return message;
}

} // namespace tavrel
