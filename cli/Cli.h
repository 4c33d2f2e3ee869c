// What the commands of tavrel-cli share: reading the files and rows they name, standard input
// and output, and the texts of blocks. Each reports its failures through the invocation.
#pragma once

#include "cli/Command.h"
#include "library/CodeLibrary.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavrel::cli {

// A library file, or std::nullopt after reporting why it could not be read.
std::unique_ptr<CodeLibrary> openLibrary(const Invocation& run, const std::string& path);
// A row number 0..1023, or std::nullopt after reporting it.
std::optional<std::size_t> parseRow(const Invocation& run, const std::string& text);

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
                                         const std::string& row);

// The whole of standard input.
std::string readStandardInput();
// A code given as the first argument, or on standard input when there is none or it is "-";
// `origin` names where it came from in messages.
struct TextInput {
    std::string text;
    std::string origin;
};
TextInput textArgumentOrStandardInput(const Invocation& run);
// `text` to standard output, or written whole (atomically) to `path` when one is given.
int writeOutput(const Invocation& run, const std::string& text,
                const std::optional<std::string>& path);

// Why a text is no Pronto code: the window's message without its blanks.
std::string invalidProntoReason();
// The carrier a block's first byte stands for, in kHz.
double carrierKhz(std::uint8_t carrier);

// The 256 bytes as 16 lines of 16 "%02x".
std::string hexLines(std::span<const std::uint8_t, kBlockSize> bytes);

} // namespace tavrel::cli
