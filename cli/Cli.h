// What the commands of tavrel-cli share: reading the files and rows they name, standard input
// and output, and the texts of blocks. Each reports its failures through the invocation.
#pragma once

#include "cli/Command.h"
#include "formats/Registry.h"
#include "library/CodeLibrary.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel::cli {

// Options that several commands take, declared once so their words agree.
inline constexpr Option kOutputOption{
    .longName = "--output",
    .shortName = "-o",
    .valueName = "FILE",
    .help = "the file to write (standard output when not given or \"-\")"};
inline constexpr Option kRemoteOption{
    .longName = "--remote",
    .shortName = "",
    .valueName = "NAME",
    .help = "the name of the LIRC remote (\"tavrel\" when not given)"};
inline constexpr Option kRawOption{.longName = "--raw",
                                   .shortName = "",
                                   .valueName = "",
                                   .help = "LIRC: raw codes only, never a protocol remote"};

// What `decode` and `render` print for each code: lines for people, or for scripts one JSON
// object a line (docs/DECISIONS.md gives each command's members).
enum class Shape { Text, Json };
std::vector<std::string> shapeNames();
inline constexpr Option kShapeOption{
    .longName = "--format",
    .shortName = "",
    .valueName = "SHAPE",
    .help = "how each result is printed: lines for people (when not given) or one JSON object "
            "a line",
    .choices = shapeNames};
// The shape --format names; std::nullopt after the usage error for any other value.
std::optional<Shape> shapeOption(const Invocation& run);

// One JSON object on one line, its members in the order they are added.
class JsonLine {
public:
    // A string: UTF-8 as it is, any other byte as U+FFFD.
    JsonLine& text(std::string_view key, std::string_view value);
    JsonLine& number(std::string_view key, std::uint64_t value);
    // A value that is JSON already (an array, an object).
    JsonLine& json(std::string_view key, std::string_view value);
    // The object and its line end.
    std::string line() const { return text_ + "}\n"; }

private:
    JsonLine& key(std::string_view key);
    std::string text_ = "{";
};

// A library file (exactly 262,144 bytes), or nullptr after reporting why not. A file of
// another size is refused with its size, and so is a library that standard output goes into
// (`>> LIB.lir`): the command's text would make it no library.
// `why`, where given, receives the reason (so do parseRow's and openLibraryRow's).
std::unique_ptr<CodeLibrary> openLibrary(const Invocation& run, const std::string& path,
                                         std::string* why = nullptr);
// True when standard output goes into the file at `path` (through whatever links).
bool standardOutputIs(const std::string& path);
// Why standard output may not be written when it goes into the library at `path`.
std::string isTheLibrary(const std::string& target, const std::string& library);
// A row number 0..1023, or std::nullopt after reporting it.
std::optional<std::size_t> parseRow(const Invocation& run, const std::string& text,
                                    std::string* why = nullptr);

// A library and one of its rows, or nothing after reporting what was wrong.
struct LibraryRow {
    std::unique_ptr<CodeLibrary> library;
    std::size_t row = 0;
    // The record's signal bytes (0..223), the name field left out.
    std::span<const std::uint8_t> signal() const
    {
        return std::span(library->records[row]).first(kNameOffset);
    }
};
std::optional<LibraryRow> openLibraryRow(const Invocation& run, const std::string& path,
                                         const std::string& row, std::string* why = nullptr);

// The most of standard input a command reads: far more than the longest code's text (1000
// words), so that an endless source (`< /dev/zero`, a pipe that never ends) ends at once.
inline constexpr std::size_t kMaxInputBytes = 1 << 20;

// A code given as the first argument, or on standard input when there is none or it is "-";
// `origin` names where it came from in messages. std::nullopt after reporting standard input
// that holds more than kMaxInputBytes or cannot be read.
struct TextInput {
    std::string text;
    std::string origin;
};
std::optional<TextInput> textArgumentOrStandardInput(const Invocation& run);

// Standard input, read whole; std::nullopt after reporting more than `limit` bytes (`why`
// says what that means) or a read that failed (`failure`, where given, receives the reason).
std::optional<std::string> readStandardInput(const Invocation& run, std::size_t limit,
                                             std::string_view why, std::string* failure = nullptr);
// Reads standard input onto the end of `text` until it ends or `text` holds more than `limit`
// bytes (one more at most, so that a longer input is told from one at the bound): an empty
// reason, or the system's reason for a read that failed.
std::string appendStandardInput(std::string& text, std::size_t limit);

// The value of an option that names a format of the registry for `use`, or nullptr where the
// option is not given; std::nullopt after the usage error for one that names no such format.
std::optional<const Format*> formatOption(const Invocation& run, std::string_view longName,
                                          FormatUse use);
// The ids of the formats that serve `use`: the choices such an option lists in its help.
std::vector<std::string> importFormatIds();
std::vector<std::string> exportFormatIds();

// The codes of `text`, a file of codes read whole and named `origin` in messages, by `format`
// or, where it is null, by the format its content is. std::nullopt after reporting a text that
// cannot be read or holds no code, with the reason each of its lines was none first; `why`,
// where given, receives the failure's reason.
std::optional<ImportResult> readCodeText(const Invocation& run, std::string_view text,
                                         const std::string& origin, const Format* format,
                                         const CodeSink* sink = nullptr,
                                         std::string* why = nullptr);
// The same for the file at `path` ("-" is standard input, read up to 64 MiB as a file is).
std::optional<ImportResult> readCodeFile(const Invocation& run, const std::string& path,
                                         const Format* format, const CodeSink* sink = nullptr,
                                         std::string* why = nullptr);
// "standard input" for "-", else the path: what messages call a file of codes.
std::string originOf(const std::string& path);

// Every file of codes read whole, in order, as readCodeFile reads each. std::nullopt after
// reporting the first that cannot be read or holds no code. With `take`, each code goes to it
// as it is read, with the index of its file, rather than into the results' lists.
std::optional<std::vector<ImportResult>>
readCodeFiles(const Invocation& run, std::span<const std::string> paths, const Format* format,
              const std::function<void(std::size_t, NamedSignal&&)>& take = {});

// Writes `text` to standard output (no `path`, or "-") or to `path`:
// - /dev/stdout, /dev/stderr, /dev/fd/N and /proc/self/fd/N are the descriptors they name, and
//   a path to the file standard output goes into is standard output: written where they stand,
//   so `-o /dev/stdout >> log` adds to the log;
// - a character device or a FIFO (a terminal, /dev/null, a named pipe) is written, never
//   replaced;
// - any other path is made, or replaced whole in one step (library/AtomicFile.h).
// `library`, when given, is the library the text was made from: a target that is that file,
// through whatever links, is refused and nothing is written.
int writeOutput(const Invocation& run, const std::string& text,
                const std::optional<std::string>& path, const std::string& library = {});
// The same for a command that read the files `inputs`: a target that is one of them is
// refused ("is the input codes.txt itself") and nothing is written.
int writeOutputBeside(const Invocation& run, const std::string& text,
                      const std::optional<std::string>& path, std::span<const std::string> inputs);

// An output whose target is settled before a byte is written, with writeOutput's rules, for a
// command that writes it as it goes: where the target is written in place (standard output, a
// device, a pipe) each piece goes out as it comes, so a long output is never held whole; a
// file is made or replaced in one step with everything at the end.
class Output {
public:
    // The target for a command that read `inputs`; std::nullopt, having said why, where it is
    // refused (one of the inputs, a descriptor that is not open).
    static std::optional<Output> beside(const Invocation& run,
                                        const std::optional<std::string>& path,
                                        std::span<const std::string> inputs);
    // The same where the files read are `read`, named `what` ("library") when refused.
    static std::optional<Output> to(const Invocation& run, const std::optional<std::string>& path,
                                    std::span<const std::string> read, std::string_view what);
    Output(Output&& other) noexcept;
    Output& operator=(Output&&) = delete;
    ~Output();

    // True when pieces may be written before the end.
    bool inPlace() const { return fd_ >= 0; }
    // Writes a piece where the output is written in place; after a failed write, nothing more.
    void write(std::string_view piece);
    // Writes `rest` (everything, for a file) and ends the output: the command's exit status.
    int finish(const std::string& rest);

private:
    Output(const Invocation& run, std::string where, int fd, bool opened,
           std::optional<std::string> file);

    const Invocation* run_;
    std::string where_;               // as messages name it
    int fd_ = -1;                     // written in place; -1 for a file replaced in one step
    bool opened_ = false;             // fd_ was opened here, and is closed at the end
    std::optional<std::string> file_; // the file replaced in one step
    int error_ = 0;                   // errno of the first write that failed
};

// A note of a reader or a writer, "WHERE: WHY", in the one shape of messages.
void writerNote(const Invocation& run, const std::string& note);

// Why a text is no Pronto code: the window's message without its blanks.
std::string invalidProntoReason();
// The carrier a block's first byte stands for, in kHz.
double carrierKhz(std::uint8_t carrier);

// The 256 bytes as 16 lines of 16 "%02x".
std::string hexLines(std::span<const std::uint8_t, kBlockSize> bytes);

} // namespace tavrel::cli
