#include "formats/Irdb.h"

#include "formats/SkippedLines.h"
#include "formats/TextLines.h"
#include "protocols/Render.h"
#include "signal/Windows1252.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>

namespace tavrel {

namespace {

constexpr std::array<std::string_view, 5> kHeader = {"functionname", "protocol", "device",
                                                     "subdevice", "function"};

// The fields of one line, comma-separated. A field whose first character other than a blank
// is a double quote runs to the next quote that is not doubled, "" inside standing for one;
// any other field is taken as it stands, quotes and all. std::nullopt, with the reason, for a
// quoted field not closed on its line or followed by anything but a comma.
std::optional<std::vector<std::string>> csvFields(std::string_view line, std::string& why)
{
    std::vector<std::string> fields;
    std::size_t at = 0;
    while (true) {
        std::size_t start = at;
        while (start < line.size() && (line[start] == ' ' || line[start] == '\t'))
            ++start;
        std::string field;
        if (start < line.size() && line[start] == '"') {
            std::size_t i = start + 1;
            while (true) {
                if (i >= line.size()) {
                    why = "field " + std::to_string(fields.size() + 1) +
                          ": its double quote is not closed";
                    return std::nullopt;
                }
                if (line[i] == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                    field += '"';
                    i += 2;
                } else if (line[i] == '"') {
                    ++i;
                    break;
                } else {
                    field += line[i++];
                }
            }
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
                ++i;
            if (i < line.size() && line[i] != ',') {
                why = "field " + std::to_string(fields.size() + 1) +
                      ": something follows its closing double quote";
                return std::nullopt;
            }
            at = i;
        } else {
            at = std::min(line.find(',', at), line.size());
            field = std::string(trimmed(line.substr(start, at - start)));
        }
        fields.push_back(std::move(field));
        if (at >= line.size())
            return fields;
        ++at; // the comma
    }
}

bool sameWord(std::string_view field, std::string_view word)
{
    return std::equal(field.begin(), field.end(), word.begin(), word.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
}

// IRDB's header, in any case; its first field may read "function" (as in some of IRDB's own
// files), and a tab may part its fields where a comma should.
bool isHeader(std::string_view line)
{
    std::string commas(line.substr(0, 200)); // a header is short
    std::replace(commas.begin(), commas.end(), '\t', ',');
    std::string why;
    const auto fields = csvFields(commas, why);
    if (line.size() > commas.size() || !fields || fields->size() != kHeader.size())
        return false;
    for (std::size_t i = 0; i < kHeader.size(); ++i)
        if (!sameWord((*fields)[i], kHeader[i]) && !(i == 0 && sameWord((*fields)[i], "function")))
            return false;
    return true;
}

// The line the header should stand on: the first, after a byte order mark.
std::string_view firstLine(std::string_view text)
{
    text = withoutBom(text);
    return takeLine(text);
}

} // namespace

bool looksLikeIrdb(std::string_view text)
{
    return isHeader(firstLine(text));
}

ImportResult readIrdb(std::string_view text, const std::string&, const CodeSink* sink)
{
    text = withoutBom(text);
    if (!isHeader(takeLine(text)))
        return ImportResult::failed("not an IRDB file: its first line is not \"functionname,"
                                    "protocol,device,subdevice,function\"");
    ImportResult result;
    // Room for every row at once: a library's worth of blocks is moved about only once.
    if (sink == nullptr || !*sink)
        result.codes.reserve(std::min<std::size_t>(
            kRecordCount,
            static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1));
    SkippedLines skipped(result, "rows");
    std::size_t lineNumber = 1;
    auto note = [&](std::string reason) { skipped.skip(lineNumber, std::move(reason)); };
    while (!text.empty()) {
        const std::string_view line = takeLine(text);
        ++lineNumber;
        if (trimmed(line).empty())
            continue;
        std::string why;
        const auto fields = csvFields(line, why);
        if (!fields) {
            note("not a row of five fields (" + why + ")");
            continue;
        }
        if (fields->size() != kHeader.size()) {
            note(std::to_string(fields->size()) + " fields, not the header's 5");
            continue;
        }
        const std::string name(trimmed((*fields)[0]));
        const std::string label = name.empty() ? std::string() : name + ": ";
        // -1 is IRDB's "none" for the device as for the subdevice (Jerrold's and Bose's rows
        // have a function alone).
        std::vector<RenderParamText> params;
        if ((*fields)[2] != "-1")
            params.emplace_back("D", (*fields)[2]);
        if ((*fields)[3] != "-1")
            params.emplace_back("S", (*fields)[3]);
        params.emplace_back("F", (*fields)[4]);
        const RenderResult rendered = renderCodeText((*fields)[1], params);
        if (!rendered.code) {
            note(label + rendered.error);
            continue;
        }
        result.add({recordNameOf(ansiFromUtf8(name.empty() ? rendered.name : name)), *rendered.code,
                    lineNumber},
                   sink);
    }
    return skipped.finish("no row of this IRDB file is a code Tavrel renders");
}

} // namespace tavrel
