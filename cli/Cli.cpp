#include "cli/Cli.h"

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
#include <cstdio>
#include <string_view>

namespace tavrel::cli {

namespace {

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

std::string isTheLibrary(const std::string& target, const std::string& library)
{
    return target == library ? "is the library itself" : "is the library " + library + " itself";
}

std::unique_ptr<CodeLibrary> openLibrary(const Invocation& run, const std::string& path)
{
    auto library = std::make_unique<CodeLibrary>();
    if (auto error = loadFile(*library, path, FileSize::Exact)) {
        run.fail(error->path, error->reason);
        return nullptr;
    }
    if (standardOutputIs(path)) {
        run.fail("standard output", isTheLibrary("standard output", path));
        return nullptr;
    }
    return library;
}

std::optional<std::size_t> parseRow(const Invocation& run, const std::string& text)
{
    std::size_t row = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), row);
    if (error != std::errc() || end != text.data() + text.size() || row >= kRecordCount) {
        run.fail(text, "not a row (0 to 1023)");
        return std::nullopt;
    }
    return row;
}

std::optional<LibraryRow> openLibraryRow(const Invocation& run, const std::string& path,
                                         const std::string& row)
{
    auto library = openLibrary(run, path);
    if (!library)
        return std::nullopt;
    const auto parsed = parseRow(run, row);
    if (!parsed)
        return std::nullopt;
    return LibraryRow{std::move(library), *parsed};
}

std::optional<TextInput> textArgumentOrStandardInput(const Invocation& run)
{
    const Args& args = run.arguments();
    if (!args.empty() && args[0] != "-")
        return TextInput{args[0], "TEXT"};
    const std::string origin = "standard input";
    // One byte more than the bound tells a text at the bound from a longer one.
    std::string text(kMaxInputBytes + 1, '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        const ssize_t n = ::read(STDIN_FILENO, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            run.fail(origin, systemReason(errno));
            return std::nullopt;
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    if (got > kMaxInputBytes) {
        run.fail(origin, "more than 1 MiB, longer than any code");
        return std::nullopt;
    }
    text.resize(got);
    return TextInput{std::move(text), origin};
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

int writeOutput(const Invocation& run, const std::string& text,
                const std::optional<std::string>& path, const std::string& library)
{
    const bool toStandardOutput = !path || *path == "-";
    const std::string where = toStandardOutput ? "standard output" : *path;
    int fd = toStandardOutput ? STDOUT_FILENO : descriptorNamed(*path);
    struct stat target {};
    const bool exists = fd >= 0 ? ::fstat(fd, &target) == 0 : ::stat(path->c_str(), &target) == 0;
    if (fd >= 0 && !exists)
        return run.fail(where, systemReason(errno)); // a descriptor that is not open

    struct stat source {};
    if (exists && !library.empty() && ::stat(library.c_str(), &source) == 0 &&
        sameFile(target, source))
        return run.fail(where, isTheLibrary(where, library));

    bool opened = false;
    if (fd < 0 && exists) {
        struct stat out {};
        if (::fstat(STDOUT_FILENO, &out) == 0 && sameFile(target, out)) {
            fd = STDOUT_FILENO;
        } else if (S_ISCHR(target.st_mode) || S_ISFIFO(target.st_mode)) {
            fd = ::open(path->c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
            if (fd < 0)
                return run.fail(where, systemReason(errno));
            opened = true;
        }
    }
    if (fd == STDOUT_FILENO) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        return std::fflush(stdout) == 0 ? kExitOk : run.fail(where, systemReason(errno));
    }
    if (fd >= 0) {
        bool written = writeAll(systemFileSystem(), fd,
                                reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
        int error = errno;
        if (opened && ::close(fd) != 0 && written) {
            written = false;
            error = errno;
        }
        return written ? kExitOk : run.fail(where, systemReason(error));
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    if (auto error = writeFileAtomically(*path, {bytes, text.size()}, 1 << 16))
        return run.fail(error->path, error->reason);
    return kExitOk;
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
