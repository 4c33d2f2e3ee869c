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

std::unique_ptr<CodeLibrary> openLibrary(const Invocation& run, const std::string& path)
{
    auto library = std::make_unique<CodeLibrary>();
    if (auto error = loadFile(*library, path)) {
        run.fail(error->path, error->reason);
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

std::string readStandardInput()
{
    return {std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
}

TextInput textArgumentOrStandardInput(const Invocation& run)
{
    const Args& args = run.arguments();
    if (args.empty() || args[0] == "-")
        return {readStandardInput(), "standard input"};
    return {args[0], "TEXT"};
}

int writeOutput(const Invocation& run, const std::string& text,
                const std::optional<std::string>& path)
{
    if (!path) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        return std::fflush(stdout) == 0 ? kExitOk : run.fail("standard output", "write failed");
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
