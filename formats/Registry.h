// The import and export formats in one table: each format's id, the label and file name
// patterns a file dialog shows, how its content is recognised, its reader and its writer. The
// window's dialog filters, the command line's --format values and the content sniffing of an
// import all read this table, so a new format is its own files and one entry here.
#pragma once

#include "formats/NamedCode.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel {

struct Format {
    std::string_view id;                    // what --format takes: "pronto"
    std::string_view label;                 // what a file dialog shows: "Pronto list"
    std::vector<std::string_view> patterns; // file names a dialog lists: "*.txt"

    // True when a text is of this format. The one readable format without a sniff reads
    // whatever no other format claims (the last resort of an import).
    bool (*sniff)(std::string_view text) = nullptr;
    // The codes of a text; `fileName` is what messages and includes refer to; `sink`, when
    // given, takes each code in place of the result's list. Null for a format Tavrel only
    // writes.
    ImportResult (*read)(std::string_view text, const std::string& fileName,
                         const CodeSink* sink) = nullptr;
    // The codes with their names, and notes on codes left out or written other than they are.
    // Null for a format Tavrel only reads.
    // What "Copy as" calls one code's bare text ("Pronto", "Flipper entry"); empty for a format
    // whose text of one code is no use alone.
    std::string_view copyAs = {};
    ExportResult (*write)(std::span<const ExportCode> codes,
                          const ExportOptions& options) = nullptr;
    // True for a writer that needs every code at once (a LIRC file groups its codes by
    // carrier into remotes, a SmartIR file is one JSON document); any other may be handed a
    // long list a batch at a time (ExportOptions::continued).
    bool writesWhole = false;
};

enum class FormatUse { Import, Export };

// Every format, in the order dialogs and help list them.
std::span<const Format> formats();

// True when the format can be read (Import) or written (Export).
bool serves(const Format& format, FormatUse use);

// The formats that serve `use`, in table order.
std::vector<const Format*> formatsFor(FormatUse use);
// Their ids: "pronto", "lirc".
std::vector<std::string_view> formatIds(FormatUse use);

// The format of `id` (exactly as the table spells it) that serves `use`, or why there is
// none: `unknown format "csv"; export formats: pronto, lirc`.
struct FormatChoice {
    const Format* format = nullptr;
    std::string error; // when `format` is null
};
FormatChoice findFormat(std::string_view id, FormatUse use);

// The format that reads `text`, told by its first lines (its first 64 KiB, up to a line end):
// the first whose sniff accepts them, in the order LIRC, Flipper, IRDB, SmartIR, mode2,
// Global Cache, Broadlink lines, else the last resort; nullptr when there is none.
const Format* sniffFormat(std::string_view text);

// One code's bare text in a format that has a copyAs name, its notes beside it; the code is
// a block's carrier byte and elements. A format whose text names the code (a Flipper entry's
// `name:` line) gives it `name` (8-bit), a blank one IR_<number> as an export names a row;
// without a name (a code that is no row's), what the code decodes as ("NEC1 D=4 F=2"), or
// "code" where it decodes as nothing.
ExportResult copyText(const Format& format, std::span<const std::uint8_t> signal,
                      const std::optional<std::string>& name = std::nullopt,
                      std::size_t number = 0);

// Every record of a library that holds a code, with its name, written in `format`.
ExportResult writeLibrary(const Format& format, const CodeLibrary& library, const NameList& names,
                          const ExportOptions& options = {});

// A file dialog's filter for the format: "LIRC remote (*.conf)".
std::string fileFilter(const Format& format);
// The filters of the formats that serve `use`, in table order.
std::vector<std::string> fileFilters(FormatUse use);
// The format among those serving `use` whose filter is `filter`; nullptr for any other.
const Format* formatOfFilter(std::string_view filter, FormatUse use);

} // namespace tavrel
