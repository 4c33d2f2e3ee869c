#include "formats/Registry.h"

#include "formats/Broadlink.h"
#include "formats/BroadlinkJson.h"
#include "formats/Flipper.h"
#include "formats/GlobalCache.h"
#include "formats/Irdb.h"
#include "formats/Lirc.h"
#include "formats/Mode2.h"
#include "formats/ProntoList.h"
#include "formats/TextLines.h"
#include "protocols/Decode.h"

#include <algorithm>

namespace tavrel {

namespace {

// The most of a text that sniffing reads: its first lines, far more than any format needs
// before its first code, so that a large file is told as fast as a small one.
constexpr std::size_t kSniffedBytes = std::size_t{64} * 1024;

// One entry a format, in the order dialogs and help list them (sniffFormat has its own).
const std::vector<Format>& table()
{
    static const std::vector<Format> kFormats = {
        {
            .id = "pronto",
            .label = "Pronto list",
            .patterns = {"*.txt"},
            .sniff = nullptr, // reads any text, noting each line that holds no code
            .read = [](std::string_view text, const std::string&,
                       const CodeSink* sink) { return readProntoList(text, sink); },
            .copyAs = "Pronto",
            .write = writeProntoList,
        },
        {
            .id = "lirc",
            .label = "LIRC remote",
            .patterns = {"*.conf"}, // lircd.conf and NAME.lircd.conf alike
            .sniff = looksLikeLircRemote,
            .read = readLircRemote,
            .write = writeLircRemote,
            .writesWhole = true,
        },
        {
            .id = "flipper",
            .label = "Flipper Zero IR file",
            .patterns = {"*.ir"},
            .sniff = looksLikeFlipper,
            .read = readFlipper,
            .copyAs = "Flipper entry",
            .write = writeFlipper,
        },
        {
            .id = "broadlink",
            .label = "Broadlink codes",
            .patterns = {"*.txt"}, // NAME: BASE64 lines (it reads the JSON files too)
            .sniff = looksLikeBroadlink,
            .read = readBroadlink,
            .copyAs = "Broadlink",
            .write = writeBroadlink,
        },
        {
            .id = "smartir",
            .label = "SmartIR code file",
            .patterns = {"*.json"}, // and Home Assistant's learned Broadlink codes, read
            .sniff = looksLikeBroadlinkJson,
            .read = [](std::string_view text, const std::string&,
                       const CodeSink* sink) { return readBroadlinkJson(text, sink); },
            .write = writeSmartIr,
            .writesWhole = true,
        },
        {
            .id = "gc",
            .label = "Global Cache sendir list",
            .patterns = {"*.txt"},
            .sniff = looksLikeGlobalCache,
            .read = readGlobalCache,
            .copyAs = "Global Cach\u00e9",
            .write = writeGlobalCache,
        },
        {
            .id = "mode2",
            .label = "mode2 pulse and space text",
            .patterns = {"*.txt", "*.mode2"},
            .sniff = looksLikeMode2,
            .read = readMode2,
            .write = writeMode2,
        },
        {
            .id = "irdb",
            .label = "IRDB codes",
            .patterns = {"*.csv"},
            .sniff = looksLikeIrdb,
            .read = readIrdb,
            .write = nullptr, // codes by protocol and numbers: Tavrel reads them only
        },
    };
    return kFormats;
}

std::string joined(const std::vector<std::string_view>& ids)
{
    std::string text;
    for (const std::string_view id : ids)
        text += (text.empty() ? "" : ", ") + std::string(id);
    return text;
}

} // namespace

std::span<const Format> formats()
{
    return table();
}

bool serves(const Format& format, FormatUse use)
{
    return use == FormatUse::Import ? format.read != nullptr : format.write != nullptr;
}

std::vector<const Format*> formatsFor(FormatUse use)
{
    std::vector<const Format*> found;
    for (const Format& format : formats())
        if (serves(format, use))
            found.push_back(&format);
    return found;
}

std::vector<std::string_view> formatIds(FormatUse use)
{
    std::vector<std::string_view> ids;
    for (const Format* format : formatsFor(use))
        ids.push_back(format->id);
    return ids;
}

FormatChoice findFormat(std::string_view id, FormatUse use)
{
    const char* const direction = use == FormatUse::Import ? "import" : "export";
    const std::string choices =
        std::string("; ") + direction + " formats: " + joined(formatIds(use));
    for (const Format& format : formats()) {
        if (format.id != id)
            continue;
        if (!serves(format, use))
            return {nullptr, "format \"" + std::string(id) + "\" cannot be " +
                                 (use == FormatUse::Import ? "read" : "written") + choices};
        return {&format, {}};
    }
    return {nullptr, "unknown format \"" + std::string(id) + "\"" + choices};
}

const Format* sniffFormat(std::string_view text)
{
    text = firstLines(text, kSniffedBytes);
    // The formats told by a fixed line, keyword or shape first, then mode2 (its lines are a
    // keyword and a number; a comment in it may look like a code of another format), the line
    // formats last: a Broadlink line is any name and base64, which the fewest texts fail to be.
    static constexpr std::string_view kSniffOrder[] = {"lirc",  "flipper", "irdb",     "smartir",
                                                       "mode2", "gc",      "broadlink"};
    static const std::vector<const Format*> kOrder = [] {
        std::vector<const Format*> order;
        const std::vector<const Format*> readable = formatsFor(FormatUse::Import);
        for (const std::string_view id : kSniffOrder)
            for (const Format* format : readable)
                if (format->id == id)
                    order.push_back(format);
        for (const Format* format : readable) // any other, in table order
            if (std::find(order.begin(), order.end(), format) == order.end())
                order.push_back(format);
        return order;
    }();
    const Format* lastResort = nullptr;
    for (const Format* format : kOrder) {
        if (format->sniff == nullptr)
            lastResort = format;
        else if (format->sniff(text))
            return format;
    }
    return lastResort;
}

ExportResult copyText(const Format& format, std::span<const std::uint8_t> signal,
                      const std::optional<std::string>& name, std::size_t number)
{
    ExportOptions options;
    options.bare = true;
    const auto bytes = signal.first(std::min(signal.size(), kNameOffset));
    ExportCode code{blockSignal(bytes), name.value_or(""), number, "the code", bytes};
    if (!name) {
        const std::vector<Decode> decodes = decodeSignal(code.signal);
        code.name = "code";
        if (!decodes.empty()) { // "NEC1  D=4  F=2" with single blanks
            code.name.clear();
            for (const char c : decodes.front().text())
                if (c != ' ' || (!code.name.empty() && code.name.back() != ' '))
                    code.name += c;
        }
    }
    ExportResult result = format.write(std::span(&code, 1), options);
    while (!result.text.empty() && result.text.back() == '\n')
        result.text.pop_back();
    return result;
}

ExportResult writeLibrary(const Format& format, const CodeLibrary& library, const NameList& names,
                          const ExportOptions& options)
{
    return format.write(libraryCodes(library, names), options);
}

std::string fileFilter(const Format& format)
{
    std::string patterns;
    for (const std::string_view pattern : format.patterns)
        patterns += (patterns.empty() ? "" : " ") + std::string(pattern);
    return std::string(format.label) + " (" + patterns + ")";
}

std::vector<std::string> fileFilters(FormatUse use)
{
    std::vector<std::string> filters;
    for (const Format* format : formatsFor(use))
        filters.push_back(fileFilter(*format));
    return filters;
}

const Format* formatOfFilter(std::string_view filter, FormatUse use)
{
    for (const Format* format : formatsFor(use))
        if (fileFilter(*format) == filter)
            return format;
    return nullptr;
}

} // namespace tavrel
