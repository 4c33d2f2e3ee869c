#include "formats/NamedCode.h"

#include <algorithm>

namespace tavrel {

namespace {

constexpr std::size_t kNotesShown = 10;

} // namespace

std::optional<SignalBlock> placedRecord(const NamedSignal& code, std::vector<ImportNote>& notes)
{
    EncodedBlock encoded =
        code.block ? *code.block : encodeSignal(code.signal, Destination::Record);
    if (!code.block && encoded.pairs > 0 && encoded.pairsKept == 0) {
        notes.push_back(
            {code.line, joined({code.name, ": a library record (", std::to_string(kRecordElements),
                                " bytes) holds nothing of it whole; left out"})});
        return std::nullopt;
    }
    if (!code.block && !code.signal.carrierHz &&
        std::none_of(notes.begin(), notes.end(),
                     [](const ImportNote& given) { return given.reason == kUnstatedCarrierNote; }))
        notes.push_back({0, std::string(kUnstatedCarrierNote)});
    for (std::string& note : encoded.notes) {
        // A carrier a block cannot hold is the same for every code of it: said once.
        if (note.starts_with("carrier ") &&
            std::any_of(notes.begin(), notes.end(),
                        [&](const ImportNote& given) { return given.reason.ends_with(note); }))
            continue;
        notes.push_back({code.line, joined({code.name, ": ", note})});
    }
    return encoded.block;
}

std::string importSummary(const ImportResult& result, const PlacedRows& placed)
{
    std::string text;
    // The rows the codes went to: from the first written, rows passed over said so.
    const std::size_t from = std::max(placed.first, placed.firstWritten);
    const std::size_t last = placed.first + std::max(placed.count, placed.span) - 1;
    if (placed.count == 0)
        text = "No codes were imported.";
    else if (placed.count == 1)
        text = "Imported 1 code into row " + std::to_string(from) + ".";
    else
        text =
            "Imported " + std::to_string(placed.count) + " codes into rows " +
            std::to_string(from) + " to " + std::to_string(last) +
            (last + 1 - from > placed.count ? ", passing over the rows that held a code or a name."
                                            : ".");
    const std::size_t taken = placed.count + placed.skipped;
    const std::size_t read = std::max(result.codeCount, result.codes.size()); // kept or counted
    const std::size_t left = read - std::min(read, taken);
    if (left > 0)
        text += "\n" + std::to_string(left) + " more did not fit below the last row.";
    std::vector<const ImportNote*> notes;
    notes.reserve(result.notes.size() + placed.notes.size());
    for (const std::vector<ImportNote>* list : {&result.notes, &placed.notes})
        for (const ImportNote& note : *list)
            notes.push_back(&note);
    std::stable_sort(notes.begin(), notes.end(),
                     [](const ImportNote* a, const ImportNote* b) { return a->line < b->line; });
    const std::size_t shown = std::min(notes.size(), kNotesShown);
    for (std::size_t i = 0; i < shown; ++i) {
        const ImportNote& note = *notes[i];
        text += "\n";
        if (note.line > 0)
            text += "line " + std::to_string(note.line) + ": ";
        text += note.reason;
    }
    if (notes.size() > shown)
        text += "\nand " + std::to_string(notes.size() - shown) + " more.";
    return text;
}

bool holdsCode(const LibraryRecord& record)
{
    return std::any_of(record.begin() + 1, record.begin() + kNameOffset,
                       [](std::uint8_t b) { return b != 0; });
}

bool fillsRecord(const LibraryRecord& record)
{
    return record[kNameOffset - 1] != 0;
}

std::vector<ExportCode> libraryCodes(const CodeLibrary& library, const NameList& names)
{
    std::vector<ExportCode> codes;
    for (std::size_t row = 0; row < kRecordCount; ++row) {
        const LibraryRecord& record = library.records[row];
        if (holdsCode(record))
            codes.push_back({blockSignal(std::span(record).first(kNameOffset)), names[row], row,
                             "row " + std::to_string(row), std::span(record).first(kNameOffset)});
    }
    return codes;
}

void flushWhenLarge(std::string& text, const ExportOptions& options)
{
    if (options.flush && text.size() >= kFlushBytes) {
        options.flush(text);
        text.clear();
    }
}

std::size_t textRoom(std::size_t whole, const ExportOptions& options)
{
    return options.flush ? std::min(whole, 2 * kFlushBytes) : whole;
}

void KeptCodes::keep(NamedSignal&& code, std::uint32_t origin, std::uint32_t place)
{
    kept_.push_back({std::move(code.signal), std::move(code.name), origin, place});
}

std::vector<ExportCode> KeptCodes::codes(std::span<const std::string> origins)
{
    std::vector<ExportCode> out;
    out.reserve(kept_.size());
    while (!kept_.empty()) {
        Kept& code = kept_.front();
        out.push_back({std::move(code.signal), std::move(code.name), out.size() + 1,
                       origins[code.origin] + ": code " + std::to_string(code.place)});
        kept_.pop_front();
    }
    return out;
}

std::string exportName(const std::string& name, std::size_t row, bool oneWord)
{
    std::string out = name;
    for (char& c : out) {
        const bool space = c == ' ' || (c >= '\t' && c <= '\r');
        if (oneWord && space)
            c = '_';
        else if (static_cast<unsigned char>(c) < 0x20)
            c = ' ';
    }
    const auto first = out.find_first_not_of(' ');
    if (first == std::string::npos)
        return "IR_" + std::to_string(row);
    return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

std::string joined(std::initializer_list<std::string_view> pieces)
{
    std::string text;
    for (const std::string_view piece : pieces)
        text += piece;
    return text;
}

std::string recordNameOf(std::string name)
{
    if (name.size() > kNameMaxChars)
        name.resize(kNameMaxChars);
    return name;
}

} // namespace tavrel
