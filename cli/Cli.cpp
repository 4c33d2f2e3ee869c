#include "cli/Cli.h"

#include "formats/TextLines.h"
#include "library/AtomicFile.h"
#include "signal/Durations.h"
#include "signal/ProntoConverter.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <iostream>
#include <iterator>

namespace tavrel::cli {

int fail(const std::string& what, const std::string& reason)
{
    std::fprintf(stderr, "tavrel-cli: %s: %s\n", what.c_str(), reason.c_str());
    return kExitFailed;
}

int usageError(const std::string& problem, const char* usage)
{
    std::fprintf(stderr, "tavrel-cli: %s\n%s", problem.c_str(), usage);
    return kExitUsage;
}

bool helpAsked(const Args& args, const char* usage)
{
    if (std::find_if(args.begin(), args.end(),
                     [](const std::string& a) { return a == "--help" || a == "-h"; }) == args.end())
        return false;
    std::fputs(usage, stdout);
    return true;
}

std::optional<std::string> takeOption(Args& args, const std::string& longName,
                                      const std::string& shortName, bool& missing)
{
    for (auto it = args.begin(); it != args.end(); ++it) {
        if (*it != longName && (shortName.empty() || *it != shortName))
            continue;
        if (std::next(it) == args.end()) {
            missing = true;
            args.erase(it);
            return std::nullopt;
        }
        std::string value = *std::next(it);
        args.erase(it, std::next(it, 2));
        return value;
    }
    return std::nullopt;
}

std::unique_ptr<CodeLibrary> openLibrary(const std::string& path)
{
    auto library = std::make_unique<CodeLibrary>();
    if (auto error = loadFile(*library, path)) {
        fail(error->path, error->reason);
        return nullptr;
    }
    return library;
}

std::optional<std::size_t> parseRow(const std::string& text)
{
    std::size_t row = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), row);
    if (error != std::errc() || end != text.data() + text.size() || row >= kRecordCount) {
        fail(text, "not a row (0 to 1023)");
        return std::nullopt;
    }
    return row;
}

std::optional<LibraryRow> openLibraryRow(const std::string& path, const std::string& row)
{
    auto library = openLibrary(path);
    if (!library)
        return std::nullopt;
    const auto parsed = parseRow(row);
    if (!parsed)
        return std::nullopt;
    return LibraryRow{std::move(library), *parsed};
}

std::string readStandardInput()
{
    return {std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
}

int writeOutput(const std::string& text, const std::optional<std::string>& path)
{
    if (!path) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        return std::fflush(stdout) == 0 ? kExitOk : fail("standard output", "write failed");
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    if (auto error = writeFileAtomically(*path, {bytes, text.size()}, 1 << 16))
        return fail(error->path, error->reason);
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
