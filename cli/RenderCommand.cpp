#include "cli/Cli.h"
#include "cli/Commands.h"
#include "cli/Shown.h"
#include "formats/NamedCode.h"
#include "formats/ProntoList.h"
#include "formats/Registry.h"
#include "formats/TextLines.h"
#include "library/FileError.h"
#include "library/ReadFile.h"
#include "protocols/Render.h"
#include "signal/Windows1252.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>

namespace tavrel::cli {

namespace {

// The values of --to come from the format table.
std::vector<std::string> formatNames()
{
    std::vector<std::string> names;
    for (std::string_view id : formatIds(FormatUse::Export))
        names.emplace_back(id);
    return names;
}

// The protocols and their parameters, one a line, from the renderer's own list.
std::string protocolLines()
{
    // The common names' column; a longer name pushes its line's numbers along.
    constexpr std::size_t width = 9;
    std::string text = "Protocols and their numbers ([optional]):\n";
    for (const RenderProtocol& protocol : renderProtocols()) {
        std::string name(protocol.name);
        name.resize(std::max(width, name.size()), ' ');
        text += "  " + name + "  " + protocol.paramsText() + "\n";
    }
    return text;
}

// The code in the format, named after the code, through the format's writer.
std::string exportedOne(const Invocation& run, const Format& format, const RenderResult& rendered)
{
    const ExportCode code{*rendered.code, recordNameOf(rendered.name), 1, rendered.name};
    const ExportResult result = format.write(std::span(&code, 1), ExportOptions{});
    for (const std::string& note : result.notes)
        run.note(rendered.name, note);
    return result.text;
}

// The protocol and numbers a rendered code's name gives ("NEC1 D=4 F=8"), as JSON members.
JsonLine& protocolJson(JsonLine& json, const std::string& renderedName)
{
    const std::size_t space = renderedName.find(' ');
    json.text("protocol", renderedName.substr(0, space));
    std::string params = "{";
    for (std::size_t at = space; at != std::string::npos;) {
        const std::size_t end = renderedName.find(' ', at + 1);
        const std::string word = renderedName.substr(at + 1, end - at - 1);
        const std::size_t equals = word.find('=');
        params += (params.size() > 1 ? "," : "") + jsonString(word.substr(0, equals)) + ":" +
                  word.substr(equals + 1);
        at = end;
    }
    return json.json("params", params + "}");
}

std::string durationsJson(std::span<const std::uint32_t> durations)
{
    std::string json = "[";
    for (const std::uint32_t micros : durations)
        json += (json.size() > 1 ? "," : "") + std::to_string(micros);
    return json + "]";
}

// A name as a Pronto list writes it: in double quotes, each quote in it doubled, when it
// begins with '#' or '"' or holds a colon, so the list reads back with the same names.
std::string listName(const std::string& name)
{
    if (!name.empty() && name.front() != '#' && name.front() != '"' &&
        name.find(':') == std::string::npos)
        return name;
    std::string quoted = "\"";
    for (const char c : name)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// Why a render failed, with the way to the list where the protocol is unknown.
std::string renderError(const RenderResult& rendered)
{
    return rendered.error.starts_with("unknown protocol")
               ? rendered.error + "; \"tavrel-cli help render\" lists them"
               : rendered.error;
}

// The NAME=VALUE words of a code, or the word that is none.
struct ParsedParams {
    std::vector<RenderParamText> params;
    std::string notOne; // a word that is not NAME=VALUE
};

template <typename Words>
ParsedParams parseParams(const Words& words)
{
    ParsedParams parsed;
    for (const auto& word : words) {
        const std::size_t equals = word.find('=');
        if (equals == std::string::npos || equals == 0) {
            parsed.notOne = std::string(word);
            break;
        }
        parsed.params.emplace_back(std::string(word.substr(0, equals)),
                                   std::string(word.substr(equals + 1)));
    }
    return parsed;
}

// One code as render prints it without --to: its Pronto code, or its JSON line.
std::string printed(Shape shape, const RenderResult& rendered, const std::string& name,
                    std::size_t line)
{
    const IrSignal& code = *rendered.code;
    const std::string pronto = prontoTextOfSignal(code);
    if (shape == Shape::Text)
        return (line == 0 ? "" : shown(listName(name)) + ": ") + pronto + "\n";
    JsonLine json;
    if (line > 0)
        json.number("line", line);
    json.text("name", name);
    protocolJson(json, rendered.name)
        .number("carrier", code.carrierOr(0))
        .json("intro", durationsJson(code.intro))
        .json("repeat", durationsJson(code.repeat))
        .json("ending", durationsJson(code.ending))
        .text("pronto", pronto);
    return json.line();
}

// The code as an export takes it: its signal, named for a library's row.
NamedSignal namedCode(const RenderResult& rendered, const std::string& name, std::size_t line)
{
    return {recordNameOf(ansiFromUtf8(name)), *rendered.code, line};
}

// The codes in the format, through the format's writer, into `output`.
int exported(const Invocation& run, const Format& format, KeptCodes& kept,
             const std::string& origin, Output& output)
{
    const std::vector<ExportCode> codes = kept.codes(std::span(&origin, 1));
    ExportOptions options;
    if (output.inPlace())
        options.flush = [&output](std::string_view piece) { output.write(piece); };
    const ExportResult result = format.write(codes, options);
    for (const std::string& note : result.notes)
        writerNote(run, note);
    return output.finish(result.text);
}

// The most of a list of codes to render that is read: some 65,000 lines, whose codes and
// the text of any format they are written in stay under some 150 MiB.
constexpr std::size_t kMaxRenderListBytes = kMaxInputBytes;
constexpr std::string_view kListTooLong = "more than 1 MiB, longer than a list of codes to render";

// The text of the list at `path` ("-" is standard input), or std::nullopt after saying why not.
std::optional<std::string> renderList(const Invocation& run, const std::string& path)
{
    if (path == "-")
        return readStandardInput(run, kMaxRenderListBytes, kListTooLong);
    ReadFile file(path);
    if (!file.failure().empty()) {
        run.fail(path, file.failure());
        return std::nullopt;
    }
    if (file.size() > kMaxRenderListBytes) {
        run.fail(path, kListTooLong);
        return std::nullopt;
    }
    std::string text(file.size(), '\0');
    const ssize_t got = file.readUpTo(text.data(), text.size());
    if (got < 0) {
        run.fail(path, systemReason(errno));
        return std::nullopt;
    }
    text.resize(static_cast<std::size_t>(got));
    return text;
}

// The name a list line gives before its code ("POWER: NEC1 D=4 F=8"): what stands before the
// last colon (a protocol's words hold none), blanks and double quotes round it taken off.
std::string lineName(std::string_view before)
{
    return unquotedName(trimmed(before));
}

// The words of a line, split at blanks and tabs.
std::vector<std::string_view> wordsOf(std::string_view text)
{
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] == ' ' || text[at] == '\t') {
            ++at;
            continue;
        }
        const std::size_t start = at;
        while (at < text.size() && text[at] != ' ' && text[at] != '\t')
            ++at;
        words.push_back(text.substr(start, at - start));
    }
    return words;
}

// Every line of a list rendered: "[NAME:] PROTOCOL NAME=VALUE..." a code, blank lines and
// lines beginning with '#' passed over. A line that is no code is reported with its number
// and passed over; the others are printed, or written in `format`, all in one output.
int renderLines(const Invocation& run, const std::string& path, const Format* format, Shape shape)
{
    const std::string origin = originOf(path);
    std::optional<Output> output = Output::beside(run, run.option("--output"), std::span(&path, 1));
    if (!output)
        return kExitFailed;
    const auto list = renderList(run, path);
    if (!list)
        return kExitFailed;
    KeptCodes kept;
    std::uint32_t place = 0;
    std::string text;
    bool passedOver = false;
    std::size_t number = 0;
    for (LineReader lines(*list); !lines.done();) {
        const std::string_view line = trimmed(lines.next());
        ++number;
        if (line.empty() || line.front() == '#')
            continue;
        const std::string where = "line " + std::to_string(number);
        const std::size_t colon = lastOf(line, ':');
        std::string name = colon == std::string_view::npos ? "" : lineName(line.substr(0, colon));
        const auto words = wordsOf(colon == std::string_view::npos ? line : line.substr(colon + 1));
        std::string error;
        RenderResult rendered;
        if (words.empty()) {
            error = "no protocol after the name";
        } else if (const ParsedParams parsed = parseParams(std::span(words).subspan(1));
                   !parsed.notOne.empty()) {
            error = shown(parsed.notOne) + ": not NAME=VALUE";
        } else {
            rendered = renderCodeText(words[0], parsed.params);
            if (!rendered.code)
                error = renderError(rendered);
        }
        if (!error.empty()) {
            passedOver = true;
            run.note(origin, where + ": " + (name.empty() ? "" : name + ": ") + error);
            if (shape == Shape::Json) {
                JsonLine json;
                json.number("line", number);
                if (!name.empty())
                    json.text("name", name);
                text += json.text("error", error).line();
            }
            continue;
        }
        if (name.empty())
            name = rendered.name;
        ++place;
        if (format != nullptr)
            kept.keep(namedCode(rendered, name, number), 0, place);
        else
            text += printed(shape, rendered, name, number);
        if (output->inPlace() && text.size() >= kFlushBytes) {
            output->write(text);
            text.clear();
        }
    }
    if (place == 0) {
        // Nothing rendered: a file is neither made nor replaced; standard output still gets
        // the lines' errors in JSON.
        if (output->inPlace())
            output->finish(text);
        return passedOver ? kExitFailed : run.fail(origin, "no protocol lines");
    }
    const int written =
        format != nullptr ? exported(run, *format, kept, origin, *output) : output->finish(text);
    return passedOver ? kExitFailed : written;
}

int runRender(const Invocation& run)
{
    const Args& args = run.arguments();
    const auto shape = shapeOption(run);
    if (!shape)
        return kExitUsage;
    const Format* format = nullptr;
    if (const auto& to = run.option("--to")) {
        const FormatChoice choice = findFormat(*to, FormatUse::Export);
        if (choice.format == nullptr)
            return run.usageError("--to " + *to, choice.error);
        format = choice.format;
        if (*shape == Shape::Json)
            return run.usageError("--format", "not with --to (the output is FORMAT's file)");
    }
    if (const auto& input = run.option("--input")) {
        if (!args.empty())
            return run.usageError(args[0], "not with --input (its lines give the codes)");
        return renderLines(run, *input, format, *shape);
    }
    if (args.empty())
        return run.wrongArguments("a protocol and its numbers (NAME=VALUE)");
    const ParsedParams parsed = parseParams(std::span(args).subspan(1));
    if (!parsed.notOne.empty())
        return run.usageError(parsed.notOne, "not NAME=VALUE");
    const RenderResult rendered = renderCodeText(args[0], parsed.params);
    if (!rendered.code) {
        if (*shape == Shape::Json)
            std::fputs(JsonLine()
                           .text("protocol", args[0])
                           .text("error", renderError(rendered))
                           .line()
                           .c_str(),
                       stdout);
        return run.fail(args[0], renderError(rendered));
    }
    if (format == nullptr)
        return writeOutput(run, printed(*shape, rendered, rendered.name, 0),
                           run.option("--output"));
    return writeOutput(run, exportedOne(run, *format, rendered), run.option("--output"));
}

constexpr std::string_view kForms[] = {
    "PROTOCOL NAME=VALUE... [--to FORMAT] [-o FILE] [--format SHAPE]",
    "--input FILE [--to FORMAT] [-o FILE] [--format SHAPE]",
};

constexpr Option kOptions[] = {
    {.longName = "--to",
     .shortName = "",
     .valueName = "FORMAT",
     .help = "the export format to write the code in (a Pronto learned code when not given)",
     .choices = formatNames},
    {.longName = "--input",
     .shortName = "-i",
     .valueName = "FILE",
     .help = "a list of codes to render, one \"[NAME:] PROTOCOL NAME=VALUE...\" a line (\"-\" "
             "for standard input)"},
    kOutputOption,
    kShapeOption,
};

} // namespace

constinit const Command renderCommand{
    .name = "render",
    .forms = kForms,
    .summary = "a code made from its protocol and numbers",
    .description =
        "Makes the code a protocol sends for its numbers (decimal, or hex after 0x as Flipper\n"
        "files write them: F=0x1F; a number left out takes its default, T = 0) and prints it as\n"
        "one Pronto learned code: the first frame (and any ending) in the once part, the repeat\n"
        "in the repeat part, on the carrier word nearest the protocol's. Protocol names (and\n"
        "their aliases, as IRDB and Flipper files give them) and number names are taken\n"
        "regardless of case. An unknown protocol or a number out of its range fails with the\n"
        "range. With --input, every line of FILE (\"-\" is standard input, up to 1 MiB) is a "
        "code,\n"
        "\"[NAME:] PROTOCOL NAME=VALUE...\" (the name is what stands before the last colon; blank\n"
        "lines and lines beginning with '#' are passed over), printed as \"NAME: PRONTO\", a "
        "Pronto\n"
        "list, or with --to all in one output of that format; a line that is no code is reported\n"
        "with its number and passed over, and render then exits 1. --format json prints one JSON\n"
        "object a line instead: {\"line\", \"name\", \"protocol\", \"params\": {NAME: VALUE}, "
        "\"carrier\"\n"
        "(Hz), \"intro\", \"repeat\", \"ending\" (microseconds, a mark first; empty where the "
        "protocol\n"
        "sends none), \"pronto\"} for each code and {\"line\", \"name\", \"error\"} for a line "
        "that is\n"
        "none (\"line\" only with --input).",
    .options = kOptions,
    .run = runRender,
    .details = protocolLines,
};

} // namespace tavrel::cli
