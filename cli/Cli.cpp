#include "cli/Cli.h"

#include "cli/Shown.h"
#include "formats/Import.h"
#include "formats/TextLines.h"
#include "library/AtomicFile.h"
#include "signal/Durations.h"
#include "signal/ProntoConverter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <string_view>
#include <thread>
#include <utility>

namespace tavrel::cli {

namespace {

// How long an output to a FIFO waits for a process to read it.
constexpr std::chrono::seconds kFifoPatience{3};

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

bool standardOutputIs(const std::string& path)
{
    struct stat out {};
    struct stat file {};
    return ::fstat(STDOUT_FILENO, &out) == 0 && ::stat(path.c_str(), &file) == 0 &&
           sameFile(out, file);
}

namespace {

// "is the library itself", "is the input codes.txt itself"
std::string isThe(std::string_view what, const std::string& target, const std::string& file)
{
    return "is the " + std::string(what) + (target == file ? "" : " " + file) + " itself";
}

} // namespace

std::string isTheLibrary(const std::string& target, const std::string& library)
{
    return isThe("library", target, library);
}

namespace {

// Reports WHAT: WHY and hands the reason to `why` where it is given.
void failWith(const Invocation& run, std::string_view what, const std::string& reason,
              std::string* why)
{
    run.fail(what, reason);
    if (why != nullptr)
        *why = reason;
}

} // namespace

std::unique_ptr<CodeLibrary> openLibrary(const Invocation& run, const std::string& path,
                                         std::string* why)
{
    auto library = std::make_unique<CodeLibrary>();
    if (auto error = loadFile(*library, path, FileSize::Exact)) {
        failWith(run, error->path, error->reason, why);
        return nullptr;
    }
    if (standardOutputIs(path)) {
        failWith(run, "standard output", isTheLibrary("standard output", path), why);
        return nullptr;
    }
    return library;
}

std::optional<std::size_t> parseRow(const Invocation& run, const std::string& text,
                                    std::string* why)
{
    std::size_t row = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), row);
    if (error != std::errc() || end != text.data() + text.size() || row >= kRecordCount) {
        failWith(run, text, "not a row (0 to 1023)", why);
        return std::nullopt;
    }
    return row;
}

std::optional<LibraryRow> openLibraryRow(const Invocation& run, const std::string& path,
                                         const std::string& row, std::string* why)
{
    auto library = openLibrary(run, path, why);
    if (!library)
        return std::nullopt;
    const auto parsed = parseRow(run, row, why);
    if (!parsed)
        return std::nullopt;
    return LibraryRow{std::move(library), *parsed};
}

std::string appendStandardInput(std::string& text, std::size_t limit)
{
    // One byte more than the bound tells a text at the bound from a longer one.
    std::size_t got = text.size();
    while (got <= limit) {
        // Grown as it fills, so a short text costs no more than itself.
        text.resize(std::min(limit + 1, std::max<std::size_t>(2 * got, 1 << 16)));
        const ssize_t n = ::read(STDIN_FILENO, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            text.resize(got);
            return systemReason(errno);
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    text.resize(got);
    return {};
}

std::optional<std::string> readStandardInput(const Invocation& run, std::size_t limit,
                                             std::string_view why, std::string* failure)
{
    const std::string origin = "standard input";
    std::string text;
    std::string reason = appendStandardInput(text, limit);
    if (reason.empty() && text.size() > limit)
        reason = why;
    if (!reason.empty()) {
        failWith(run, origin, reason, failure);
        return std::nullopt;
    }
    return text;
}

std::optional<TextInput> textArgumentOrStandardInput(const Invocation& run)
{
    const Args& args = run.arguments();
    if (!args.empty() && args[0] != "-")
        return TextInput{args[0], "TEXT"};
    auto text = readStandardInput(run, kMaxInputBytes, "more than 1 MiB, longer than any code");
    if (!text)
        return std::nullopt;
    return TextInput{std::move(*text), "standard input"};
}

namespace {

std::vector<std::string> idsFor(FormatUse use)
{
    std::vector<std::string> ids;
    for (const std::string_view id : formatIds(use))
        ids.emplace_back(id);
    return ids;
}

} // namespace

std::vector<std::string> importFormatIds()
{
    return idsFor(FormatUse::Import);
}

std::vector<std::string> exportFormatIds()
{
    return idsFor(FormatUse::Export);
}

std::optional<const Format*> formatOption(const Invocation& run, std::string_view longName,
                                          FormatUse use)
{
    const auto& id = run.option(longName);
    if (!id)
        return nullptr;
    const FormatChoice choice = findFormat(*id, use);
    if (choice.format == nullptr) {
        run.usageError(std::string(longName) + " " + *id, choice.error);
        return std::nullopt;
    }
    return choice.format;
}

namespace {

// A reader's result as a command takes it: std::nullopt after reporting a file error, or the
// reason each line was no code and then the failure where none was.
std::optional<ImportResult> checkedCodes(const Invocation& run, ImportResult result,
                                         const std::string& origin, std::string* why)
{
    if (result.fileError) {
        failWith(run, origin, *result.fileError, why);
        return std::nullopt;
    }
    if (result.codeCount == 0) {
        // The notes say why each line was no code, then the failure.
        const std::string summary = importSummary(result, {});
        for (std::size_t at = summary.find('\n'); at != std::string::npos;) {
            const std::size_t end = summary.find('\n', at + 1);
            run.note(origin, summary.substr(at + 1, end - at - 1));
            at = end;
        }
        failWith(run, origin, std::string(kNoCodesFound), why);
        return std::nullopt;
    }
    return result;
}

} // namespace

std::string originOf(const std::string& path)
{
    return path == "-" ? "standard input" : path;
}

std::optional<ImportResult> readCodeText(const Invocation& run, std::string_view text,
                                         const std::string& origin, const Format* format,
                                         const CodeSink* sink, std::string* why)
{
    return checkedCodes(run, readCodes(text, origin, format, sink), origin, why);
}

std::optional<ImportResult> readCodeFile(const Invocation& run, const std::string& path,
                                         const Format* format, const CodeSink* sink,
                                         std::string* why)
{
    if (path != "-")
        return checkedCodes(run, readCodesFileAs(path, format, sink), path, why);
    const auto text =
        readStandardInput(run, kMaxImportBytes, "more than 64 MiB, no list of codes", why);
    if (!text)
        return std::nullopt;
    return readCodeText(run, *text, originOf(path), format, sink, why);
}

std::optional<std::vector<ImportResult>>
readCodeFiles(const Invocation& run, std::span<const std::string> paths, const Format* format,
              const std::function<void(std::size_t, NamedSignal&&)>& take)
{
    std::vector<ImportResult> results;
    for (std::size_t file = 0; file < paths.size(); ++file) {
        const CodeSink sink =
            take ? CodeSink([&](NamedSignal&& code) { take(file, std::move(code)); }) : nullptr;
        auto result = readCodeFile(run, paths[file], format, &sink);
        if (!result)
            return std::nullopt;
        results.push_back(std::move(*result));
    }
    return results;
}

namespace {

// The descriptor a path names by convention, as shells and awk read these names; -1 for any
// other path.
int descriptorNamed(const std::string& path)
{
    if (path == "/dev/stdout")
        return STDOUT_FILENO;
    if (path == "/dev/stderr")
        return STDERR_FILENO;
    for (const std::string_view prefix : {"/dev/fd/", "/proc/self/fd/"}) {
        if (!path.starts_with(prefix))
            continue;
        int fd = -1;
        const char* digits = path.data() + prefix.size();
        const auto [end, error] = std::from_chars(digits, path.data() + path.size(), fd);
        if (error == std::errc() && end == path.data() + path.size() && end != digits)
            return fd;
    }
    return -1;
}

} // namespace

Output::Output(const Invocation& run, std::string where, int fd, bool opened,
               std::optional<std::string> file)
    : run_(&run)
    , where_(std::move(where))
    , fd_(fd)
    , opened_(opened)
    , file_(std::move(file))
{
}

Output::Output(Output&& other) noexcept
    : run_(other.run_)
    , where_(std::move(other.where_))
    , fd_(other.fd_)
    , opened_(std::exchange(other.opened_, false))
    , file_(std::move(other.file_))
    , error_(other.error_)
{
}

Output::~Output()
{
    if (opened_)
        ::close(fd_); // an output never finished: its failure was reported already
}

std::optional<Output> Output::to(const Invocation& run, const std::optional<std::string>& path,
                                 std::span<const std::string> read, std::string_view what)
{
    const bool toStandardOutput = !path || *path == "-";
    const std::string where = toStandardOutput ? "standard output" : *path;
    int fd = toStandardOutput ? STDOUT_FILENO : descriptorNamed(*path);
    struct stat target {};
    const bool exists = fd >= 0 ? ::fstat(fd, &target) == 0 : ::stat(path->c_str(), &target) == 0;
    if (fd >= 0 && !exists) {
        run.fail(where, systemReason(errno)); // a descriptor that is not open
        return std::nullopt;
    }

    // Nowhere that would replace one of the files the command read, by name, by link or as
    // the file standard input reads.
    for (const std::string& file : read) {
        struct stat source {};
        const bool input = file == "-";
        if (exists && !file.empty() &&
            (input ? ::fstat(STDIN_FILENO, &source) == 0 && S_ISREG(source.st_mode)
                   : ::stat(file.c_str(), &source) == 0) &&
            sameFile(target, source)) {
            run.fail(where, input ? "is the file standard input reads" : isThe(what, where, file));
            return std::nullopt;
        }
    }
    // Nor a library the command did not read: a text in its place would make it no library.
    if (exists && S_ISREG(target.st_mode) &&
        static_cast<std::uint64_t>(target.st_size) == kLibraryFileSize) {
        run.fail(where, "is a library (262,144 bytes): a text is never written over one");
        return std::nullopt;
    }

    bool opened = false;
    if (fd < 0 && exists) {
        struct stat out {};
        if (::fstat(STDOUT_FILENO, &out) == 0 && sameFile(target, out)) {
            fd = STDOUT_FILENO;
        } else if (S_ISCHR(target.st_mode) || S_ISFIFO(target.st_mode)) {
            // A FIFO's reader is waited for a few seconds, not for good.
            const int nonBlocking = S_ISFIFO(target.st_mode) ? O_NONBLOCK : 0;
            const auto deadline = std::chrono::steady_clock::now() + kFifoPatience;
            for (;;) {
                fd = ::open(path->c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | nonBlocking);
                if (fd >= 0 || errno != ENXIO || nonBlocking == 0 ||
                    std::chrono::steady_clock::now() >= deadline)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (fd < 0) {
                run.fail(where, errno == ENXIO && nonBlocking != 0
                                    ? "a pipe that no process read within " +
                                          std::to_string(kFifoPatience.count()) + " s"
                                    : systemReason(errno));
                return std::nullopt;
            }
            if (nonBlocking != 0)
                ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            opened = true;
        }
    }
    return Output(run, where, fd, opened, fd >= 0 ? std::nullopt : path);
}

std::optional<Output> Output::beside(const Invocation& run, const std::optional<std::string>& path,
                                     std::span<const std::string> inputs)
{
    return to(run, path, inputs, "input");
}

void Output::write(std::string_view piece)
{
    if (fd_ < 0 || error_ != 0 || piece.empty())
        return;
    if (fd_ == STDOUT_FILENO) {
        if (std::fwrite(piece.data(), 1, piece.size(), stdout) != piece.size())
            error_ = errno != 0 ? errno : EIO;
    } else if (!writeAll(systemFileSystem(), fd_,
                         reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size())) {
        error_ = errno;
    }
}

int Output::finish(const std::string& rest)
{
    if (fd_ < 0) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(rest.data());
        if (auto error = writeFileAtomically(*file_, {bytes, rest.size()}, 1 << 16))
            return run_->fail(error->path, error->reason);
        return kExitOk;
    }
    write(rest);
    if (fd_ == STDOUT_FILENO && std::fflush(stdout) != 0 && error_ == 0)
        error_ = errno;
    if (opened_) {
        opened_ = false;
        if (::close(fd_) != 0 && error_ == 0)
            error_ = errno;
    }
    return error_ == 0 ? kExitOk : run_->fail(where_, systemReason(error_));
}

int writeOutput(const Invocation& run, const std::string& text,
                const std::optional<std::string>& path, const std::string& library)
{
    std::optional<Output> output =
        Output::to(run, path, std::span(&library, library.empty() ? 0 : 1), "library");
    return output ? output->finish(text) : kExitFailed;
}

int writeOutputBeside(const Invocation& run, const std::string& text,
                      const std::optional<std::string>& path, std::span<const std::string> inputs)
{
    std::optional<Output> output = Output::beside(run, path, inputs);
    return output ? output->finish(text) : kExitFailed;
}

void writerNote(const Invocation& run, const std::string& note)
{
    const std::size_t colon = note.find(": ");
    if (colon == std::string::npos)
        run.note(note, "");
    else
        run.note(note.substr(0, colon), note.substr(colon + 2));
}

std::vector<std::string> shapeNames()
{
    return {"text", "json"};
}

std::optional<Shape> shapeOption(const Invocation& run)
{
    const auto& value = run.option("--format");
    if (!value || *value == "text")
        return Shape::Text;
    if (*value == "json")
        return Shape::Json;
    run.usageError("--format " + *value, "neither text nor json");
    return std::nullopt;
}

JsonLine& JsonLine::key(std::string_view key)
{
    if (text_.size() > 1)
        text_ += ',';
    text_ += jsonString(key);
    text_ += ':';
    return *this;
}

JsonLine& JsonLine::text(std::string_view key, std::string_view value)
{
    this->key(key).text_ += jsonString(value);
    return *this;
}

JsonLine& JsonLine::number(std::string_view key, std::uint64_t value)
{
    this->key(key).text_ += std::to_string(value);
    return *this;
}

JsonLine& JsonLine::json(std::string_view key, std::string_view value)
{
    this->key(key).text_ += value;
    return *this;
}

std::string invalidProntoReason()
{
    return std::string(trimmed(kInvalidProntoMessage));
}

double carrierKhz(std::uint8_t carrier)
{
    return kBlockClockHz / 1000.0 / (carrier + 1);
}

std::string hexLines(std::span<const std::uint8_t, kBlockSize> bytes)
{
    std::string text;
    char cell[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(cell, sizeof cell, "%02x", bytes[i]);
        text += cell;
        text += (i % kGridSide == kGridSide - 1) ? '\n' : ' ';
    }
    return text;
}

} // namespace tavrel::cli
