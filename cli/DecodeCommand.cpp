#include "cli/Cli.h"
#include "cli/Commands.h"
#include "cli/Shown.h"
#include "formats/Import.h"
#include "formats/TextLines.h"
#include "protocols/Decode.h"
#include "signal/ProntoConverter.h"
#include "signal/Windows1252.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace tavrel::cli {

namespace {

// Where codes come from: a file (its path as given, "-" for standard input), a Pronto code
// given as an argument (its place among the arguments, from 1), or a library's row.
struct Source {
    std::string file; // empty for an argument
    std::size_t argument = 0;
    bool alone = false; // the only argument: "TEXT" in messages, as in convert's
    std::optional<std::size_t> row;
    static Source ofFile(std::string path) { return {std::move(path), 0, false, std::nullopt}; }
    static Source ofArgument(std::size_t place, bool alone)
    {
        return {{}, place, alone, std::nullopt};
    }
    // What messages and the lines' prefix call it.
    std::string origin() const
    {
        return !file.empty() ? originOf(file)
               : alone       ? "TEXT"
                             : "argument " + std::to_string(argument);
    }
};

// [{"protocol":"NEC1","params":{"D":4,"F":8}}]
std::string decodesJson(const std::vector<Decode>& decodes)
{
    std::string json = "[";
    for (const Decode& decode : decodes) {
        json += (json.size() > 1 ? ",{\"protocol\":" : "{\"protocol\":") +
                jsonString(decode.protocol) + ",\"params\":{";
        for (std::size_t i = 0; i < decode.params.size(); ++i)
            json += (i == 0 ? "" : ",") + jsonString(decode.params[i].first) + ":" +
                    std::to_string(decode.params[i].second);
        json += "}}";
    }
    return json + "]";
}

// "NEC1  D=18  S=52  F=33, then NEC1-f16  D=125  S=213  F=14448": the codes a capture holds
// one after another.
std::string partsText(const std::vector<Decode>& parts)
{
    std::string text;
    for (const Decode& part : parts)
        text += (text.empty() ? "" : ", then ") + part.text();
    return text;
}

// The lines decode prints: one for each code, and in JSON one for each note and failure too.
class Results {
public:
    Results(Shape shape, bool prefixed, bool all)
        : shape_(shape)
        , prefixed_(prefixed)
        , all_(all)
    {
    }

    // Whether every protocol that explains a code is asked for, not only the one it is named by.
    bool all() const { return all_; }

    // A code of a file, the `place`th from 1, with its 8-bit name and what it decodes as;
    // `named` is false for a code that is the whole of its source (a Pronto code given alone).
    void code(const Source& source, std::size_t place, std::string_view name, bool named,
              const CaptureDecodes& read)
    {
        std::string line;
        if (shape_ == Shape::Json) {
            JsonLine json = where(source);
            if (!source.file.empty() && !source.row)
                json.number("code", place);
            if (!source.file.empty())
                json.text("name", utf8FromAnsi(name));
            json.json("decodes", decodesJson(read.decodes));
            if (!read.parts.empty())
                json.json("parts", decodesJson(read.parts));
            line = json.line();
        } else {
            if (prefixed_)
                line = shown(source.origin()) + ": ";
            if (named)
                line +=
                    (name.empty() ? "code " + std::to_string(place) : shown(utf8FromAnsi(name))) +
                    ": ";
            line += (read.parts.empty() ? decodesText(read.decodes) : partsText(read.parts)) + "\n";
        }
        std::fputs(line.c_str(), stdout);
    }

    // What a reader said of a line it skipped or a code it cut (on standard error already).
    void note(const Source& source, const ImportNote& note) const
    {
        if (shape_ != Shape::Json)
            return;
        JsonLine json = where(source);
        if (note.line > 0)
            json.number("line", note.line);
        std::fputs(json.text("note", note.reason).line().c_str(), stdout);
    }

    // Why a source gave no code (on standard error already).
    void failure(const Source& source, const std::string& why) const
    {
        if (shape_ == Shape::Json)
            std::fputs(where(source).text("error", why).line().c_str(), stdout);
    }

private:
    static JsonLine where(const Source& source)
    {
        JsonLine json;
        if (source.file.empty())
            json.number("argument", source.argument);
        else
            json.text("file", source.file);
        if (source.row)
            json.number("row", *source.row);
        return json;
    }

    Shape shape_;
    bool prefixed_;
    bool all_;
};

// True for an argument that is a Pronto code rather than a file's name: hex words and blanks
// only, two words at least.
bool isProntoText(std::string_view text)
{
    std::size_t words = 0;
    bool inWord = false;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isspace(byte) != 0) {
            inWord = false;
        } else if (std::isxdigit(byte) != 0) {
            words += inWord ? 0 : 1;
            inWord = true;
        } else {
            return false;
        }
    }
    return words >= 2;
}

// True when a text holds nothing but hex words and blanks: meant as a Pronto code.
bool onlyProntoWords(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return std::isspace(byte) != 0 || std::isxdigit(byte) != 0;
    });
}

constexpr std::size_t kListHeadBytes = std::size_t{64} * 1024;

// True when the whole lines of the start of standard input read as a list of codes: a format
// other than the Pronto list, which reads any text, claims them, or they hold a code.
bool beginsAList(std::string_view text)
{
    const std::size_t end = lastOf(text, '\n');
    if (end == std::string_view::npos)
        return false;
    const std::string_view lines = text.substr(0, end + 1);
    const Format* format = sniffFormat(lines);
    if (format == nullptr)
        return false;
    if (format->sniff != nullptr)
        return true;
    // The list's first lines tell: a list of codes holds one well within its first 64 KiB,
    // and a megabyte of lines that are none takes long to read through.
    const std::string_view head = lines.substr(0, kListHeadBytes);
    const std::size_t headEnd = lastOf(head, '\n');
    if (headEnd == std::string_view::npos)
        return false;
    const CodeSink counted = [](NamedSignal&&) {};
    return format->read(head.substr(0, headEnd + 1), "standard input", &counted).codeCount > 0;
}

class Decoder {
public:
    Decoder(const Invocation& run, Shape shape, const Format* from, bool prefixed)
        : run_(run)
        , from_(from)
        , results_(shape, prefixed, run.flag("--all"))
    {
    }

    // Each source's codes, one line each; false after a source that gave none.
    bool text(const Source& source, const std::string& text)
    {
        return pronto(source, text) || failed(source, invalidProntoReason());
    }

    bool file(const Source& source)
    {
        if (source.file == "-")
            return standardInput(source);
        return codes(source, [&](const CodeSink& sink, std::string& why) {
            return readCodeFile(run_, source.file, from_, &sink, &why);
        });
    }

    bool libraryRow(const Source& source, const std::string& row)
    {
        std::string why;
        const auto record = openLibraryRow(run_, source.file, row, &why);
        if (!record) {
            results_.failure(source, why);
            return false;
        }
        Source at = source;
        at.row = record->row;
        results_.code(at, 1, recordName(*record->library, record->row), false,
                      decodeBlockInFull(record->signal(), results_.all()));
        return true;
    }

private:
    // A text that is one Pronto learned code, decoded from the durations its words give, as
    // a send sends them; false, with nothing said, for any other text.
    bool pronto(const Source& source, const std::string& text)
    {
        NotLearned why{};
        const auto code = prontoSignal(text, why);
        if (!code)
            return false;
        for (const std::string& note : code->notes)
            run_.note(source.origin(), note);
        results_.code(source, 1, {}, false, decodeSignalInFull(code->signal, results_.all()));
        return true;
    }

    bool failed(const Source& source, const std::string& why)
    {
        run_.fail(source.origin(), why);
        results_.failure(source, why);
        return false;
    }

    // The codes a reader gives, each decoded as it is read.
    template <typename Read>
    bool codes(const Source& source, const Read& read)
    {
        // The signal as the reader read it, in microseconds: no block between.
        const CodeSink sink = [&, place = std::size_t{0}](NamedSignal&& code) mutable {
            results_.code(source, ++place, code.name, true,
                          decodeSignalInFull(code.signal, results_.all()));
        };
        std::string why;
        const std::optional<ImportResult> result = read(sink, why);
        if (!result) {
            results_.failure(source, why);
            return false;
        }
        for (const ImportNote& note : result->notes) {
            run_.note(source.origin(),
                      (note.line > 0 ? "line " + std::to_string(note.line) + ": " : "") +
                          note.reason);
            results_.note(source, note);
        }
        return true;
    }

    // Standard input: one Pronto code, as it always was, or a file of codes. A code is far
    // shorter than 1 MiB; beyond that, standard input is read on, up to 64 MiB as a file is,
    // only where its first MiB is a list of codes, so an endless source of anything else ends
    // at once.
    bool standardInput(const Source& source)
    {
        std::string text;
        if (std::string why = appendStandardInput(text, kMaxInputBytes); !why.empty())
            return failed(source, why);
        if (text.size() > kMaxInputBytes) {
            if (from_ == nullptr && !beginsAList(std::string_view(text).substr(0, kMaxInputBytes)))
                return failed(source, "more than 1 MiB, longer than any code");
            if (std::string why = appendStandardInput(text, kMaxImportBytes); !why.empty())
                return failed(source, why);
            if (text.size() > kMaxImportBytes)
                return failed(source, "more than 64 MiB, no list of codes");
        } else if (from_ == nullptr) {
            if (pronto(source, text))
                return true;
            // A text of Pronto words that is no code: the converter's reason, as for TEXT.
            if (onlyProntoWords(text))
                return failed(source, invalidProntoReason());
        }
        return codes(source, [&](const CodeSink& sink, std::string& why) {
            return readCodeText(run_, text, source.origin(), from_, &sink, &why);
        });
    }

    const Invocation& run_;
    const Format* from_;
    Results results_;
};

// Two arguments of which the second is a number: a library and its row.
bool isLibraryRow(const Args& args)
{
    return args.size() == 2 && !args[1].empty() &&
           std::all_of(args[1].begin(), args[1].end(), [](char c) { return c >= '0' && c <= '9'; });
}

int runDecode(const Invocation& run)
{
    const auto shape = shapeOption(run);
    const auto from = formatOption(run, "--from", FormatUse::Import);
    if (!shape || !from)
        return kExitUsage;
    Args args = run.arguments();
    if (std::count(args.begin(), args.end(), "-") > 1)
        return run.usageError("-", "standard input given twice");
    if (isLibraryRow(args)) {
        if (*from != nullptr)
            return run.usageError("--from", "only with a FILE");
        Decoder decoder(run, *shape, *from, false);
        return decoder.libraryRow(Source::ofFile(args[0]), args[1]) ? kExitOk : kExitFailed;
    }
    if (*from != nullptr && !args.empty() && std::all_of(args.begin(), args.end(), isProntoText))
        return run.usageError("--from", "only with a FILE");
    if (args.empty())
        args.emplace_back("-");
    Decoder decoder(run, *shape, *from, args.size() > 1);
    bool failed = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const bool read = isProntoText(args[i])
                              ? decoder.text(Source::ofArgument(i + 1, args.size() == 1), args[i])
                              : decoder.file(Source::ofFile(args[i]));
        failed = failed || !read;
    }
    return failed ? kExitFailed : kExitOk;
}

constexpr std::string_view kForms[] = {
    "[TEXT | FILE...] [--from FORMAT] [--all] [--format SHAPE]",
    "LIB.lir ROW [--all] [--format SHAPE]",
};

constexpr Option kOptions[] = {
    {.longName = "--from",
     .shortName = "",
     .valueName = "FORMAT",
     .help = "the form every FILE is read in, told by its content when not given",
     .choices = importFormatIds},
    {.longName = "--all",
     .shortName = "",
     .valueName = "",
     .help = "every protocol that explains a code, the one it is named by first"},
    kShapeOption,
};

} // namespace

constinit const Command decodeCommand{
    .name = "decode",
    .forms = kForms,
    .summary = "the protocol and numbers of codes",
    .description =
        "Says which protocol a code is, with its numbers (\"NEC1  D=4  F=8\"), or \"no known\n"
        "protocol\": a Pronto learned code (TEXT: hex words and blanks), every code of files of\n"
        "codes in any form Tavrel reads (FILE, told apart by its content or read as --from\n"
        "says; \"-\" is standard input), or a library's record. Without arguments, standard\n"
        "input is read: one Pronto code, or a file of codes. Each code of a file gets a line,\n"
        "\"NAME: NEC1  D=4  F=8\" (\"code K: ...\" for a code without a name, K its place), and\n"
        "with several arguments each line begins with the file it comes from. Where several\n"
        "protocols explain a code, it is named by the most specific (a 40 kHz NEC frame is\n"
        "Pioneer); --all lists every one, that one first, separated by \"; \". A capture that is\n"
        "no one code but codes one after another (a two-part key) is shown as them, joined by\n"
        "\", then \". A FILE that cannot be read or holds no code is reported and passed over;\n"
        "decode then exits 1. --format json prints one JSON object a line instead: {\"file\",\n"
        "\"code\", \"name\", \"decodes\": [{\"protocol\", \"params\": {NAME: VALUE}}]} for each\n"
        "code, with \"parts\" (a list as \"decodes\") for codes one after another (\"argument\"\n"
        "in place of \"file\" for a TEXT, \"row\" for a library's), {\"file\", \"line\",\n"
        "\"note\"} for a line a reader skipped, {\"file\", \"error\"} for a source that gave no\n"
        "code.",
    .options = kOptions,
    .run = runDecode,
};

} // namespace tavrel::cli
