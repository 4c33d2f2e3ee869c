// What the subcommands of tavrel-cli share: their arguments, the exit statuses, messages on
// standard error, and reading the files they name.
#pragma once

#include "library/CodeLibrary.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavrel::cli {

enum Status { kExitOk = 0, kExitFailed = 1, kExitUsage = 2 };

// The words after the subcommand's name.
using Args = std::vector<std::string>;

// "tavrel-cli: WHAT: REASON" on standard error; returns kExitFailed.
int fail(const std::string& what, const std::string& reason);
// The usage error and the subcommand's synopsis on standard error; returns kExitUsage.
int usageError(const std::string& problem, const char* usage);
// True when the arguments ask for --help (or -h); the usage then went to standard output.
bool helpAsked(const Args& args, const char* usage);

// Takes "--name VALUE" (or "-n VALUE") out of `args`; std::nullopt when absent. `missing`
// is set when the option is there without its value.
std::optional<std::string> takeOption(Args& args, const std::string& longName,
                                      const std::string& shortName, bool& missing);

// A library file, or std::nullopt after reporting why it could not be read.
std::unique_ptr<CodeLibrary> openLibrary(const std::string& path);
// A row number 0..1023, or std::nullopt after reporting it.
std::optional<std::size_t> parseRow(const std::string& text);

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
std::optional<LibraryRow> openLibraryRow(const std::string& path, const std::string& row);

// The whole of standard input.
std::string readStandardInput();
// `text` to standard output, or written whole (atomically) to `path` when one is given.
int writeOutput(const std::string& text, const std::optional<std::string>& path);

// Why a text is no Pronto code: the window's message without its blanks.
std::string invalidProntoReason();
// The carrier a block's first byte stands for, in kHz.
double carrierKhz(std::uint8_t carrier);

// The 256 bytes as 16 lines of 16 "%02x".
std::string hexLines(std::span<const std::uint8_t, kBlockSize> bytes);

int runConvert(Args args);
int runDecode(Args args);
int runList(Args args);
int runShow(Args args);
int runImport(Args args);
int runExport(Args args);
int runPlot(Args args);

} // namespace tavrel::cli
