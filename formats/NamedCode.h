// What the importers give and the exports take: named signals, the notes on what was skipped
// (by line), and the codes of a library as an export takes them.
#pragma once

#include "library/CodeLibrary.h"
#include "signal/IrSignal.h"
#include "signal/SignalBlock.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavrel {

// A code as a reader gives it: its name, its signal as read, and the line it began on (0
// where the reader knows no line).
// A block kept as it is: nothing was cut or changed.
inline EncodedBlock blockAsItIs(const SignalBlock& block)
{
    EncodedBlock out;
    out.block = block;
    return out;
}

struct NamedSignal {
    NamedSignal() = default;
    NamedSignal(std::string codeName, IrSignal codeSignal, std::size_t firstLine)
        : name(std::move(codeName))
        , signal(std::move(codeSignal))
        , line(firstLine)
    {
    }
    // A code that is a block already (a record's bytes): the signal it stands for, and the
    // block itself, which a library stores as it is.
    NamedSignal(std::string codeName, const SignalBlock& codeBlock)
        : name(std::move(codeName))
        , signal(blockSignal(codeBlock))
        , block(std::make_shared<const EncodedBlock>(blockAsItIs(codeBlock)))
    {
    }

    std::string name; // 8-bit (Windows-1252), at most 31 characters
    IrSignal signal;
    std::size_t line = 0;
    // Where the code came as a block (a record's bytes, the converter's block of a Pronto
    // code): those bytes, and the notes on what they could not hold.
    std::shared_ptr<const EncodedBlock> block;
    // The bytes a library record holds of it (its block, or the codec's for a record): what
    // an import stores.
    SignalBlock recordBlock() const
    {
        return block ? block->block : encodeSignal(signal, Destination::Record).block;
    }
};

// A line of the input that was skipped, or whose code was imported cut; line 0 where the
// reader knows no line (LIRC's renderer speaks of codes, not lines).
struct ImportNote {
    std::size_t line = 0;
    std::string reason;
};

// Where a reader may put each code as it reads it, instead of into ImportResult::codes: a
// caller that keeps codes in a form of its own (a conversion hands them on as it goes).
using CodeSink = std::function<void(NamedSignal&&)>;

// What a reader gives: the codes it read and notes on the rest, or why the file as a whole
// could not be read at all (then no codes and no notes).
struct ImportResult {
    std::vector<NamedSignal> codes;
    std::vector<ImportNote> notes;
    std::optional<std::string> fileError;
    std::size_t codeCount = 0; // the codes read: those in `codes`, or handed to a sink

    // A code read: kept in `codes`, or handed to `sink` where there is one.
    void add(NamedSignal&& code, const CodeSink* sink)
    {
        ++codeCount;
        if (sink != nullptr && *sink)
            (*sink)(std::move(code));
        else
            codes.push_back(std::move(code));
    }

    static ImportResult failed(std::string reason)
    {
        ImportResult result;
        result.fileError = std::move(reason);
        return result;
    }
};

// The file error of an import in which nothing is a code: the caller changes nothing.
inline constexpr std::string_view kNoCodesFound = "no codes found in any format Tavrel reads";

// What an export may be told. Each format takes what concerns it.
struct ExportOptions {
    std::string remoteName = "tavrel"; // the LIRC remote's name
    bool raw = false;                  // LIRC: raw codes only, no protocol remote
    // Each code's text alone, without its name or the file's header lines: what a user copies
    // of one code to paste elsewhere (a Flipper entry keeps its name line, part of an entry).
    bool bare = false;
    // The codes follow others already written to the same text by the same writer (a
    // conversion writes a long file a batch of codes at a time): no file header again.
    bool continued = false;
    // Where the text may go as it is written, a piece at a time, so that a long one is never
    // held whole: the writer hands over what it has between codes, once that is kFlushBytes or
    // more, and goes on with an empty text. What is left at the end is ExportResult::text.
    std::function<void(std::string_view)> flush = nullptr;
};

inline constexpr std::size_t kFlushBytes = std::size_t{64} * 1024;

// Hands `text` to options.flush, where there is one, once it holds kFlushBytes or more, and
// empties it. A writer calls it between codes.
void flushWhenLarge(std::string& text, const ExportOptions& options);
// The room to reserve for a text of `whole` bytes: all of it, or where it is flushed as it
// goes, a piece and a long code's worth.
std::size_t textRoom(std::size_t whole, const ExportOptions& options);

// One code as an export takes it, from a library's record (its bytes 0..223 read back by the
// codec) or straight from a file (its signal as read): its signal, its 8-bit name, the number
// a blank name is made from (IR_<number>) and the words that begin the export's notes about
// it ("row 7", "codes.txt: code 3").
struct ExportCode {
    IrSignal signal;
    std::string name;
    std::size_t number = 0;
    std::string label;
    // A library record's bytes 0..223 (or the data area's block) where the code is one: a
    // writer that can give a block back byte for byte (a Pronto list) reads them; empty for a
    // code read from a file.
    std::span<const std::uint8_t> record = {};
};

// Each record that holds a code, by row: number and label are its row.
std::vector<ExportCode> libraryCodes(const CodeLibrary& library, const NameList& names);

// Codes read for an export, kept in the order read. Each is numbered from 1 in the order kept
// and labelled "ORIGIN: code K", K its place in its file from 1.
class KeptCodes {
public:
    // Keeps `code`, the `place`th (from 1) read from the origin numbered `origin`.
    void keep(NamedSignal&& code, std::uint32_t origin, std::uint32_t place);
    // The codes kept, `origins` naming their origins by number. Made once the reading is
    // over, where the memory that held the files' text is free again.
    std::vector<ExportCode> codes(std::span<const std::string> origins);

private:
    struct Kept {
        IrSignal signal;
        std::string name;
        std::uint32_t origin = 0;
        std::uint32_t place = 0;
    };
    // A deque grows without copying what it holds.
    std::deque<Kept> kept_;
};

// What an export gives: the text, and a note for each record left out or written other than
// it is ("row 7: ...").
struct ExportResult {
    std::string text;
    std::vector<std::string> notes;
};

// Rows `first`..`last` that received codes; none when `count` is 0.
struct PlacedRows {
    std::size_t first = 0;
    std::size_t count = 0;
    // The rows from `first` to the last one written: more than `count` where occupied rows
    // were passed over.
    std::size_t span = 0;
    // What the library's records could not hold of the codes placed (a code cut, a carrier
    // held at the nearest a block stands for), by the line each code began on.
    std::vector<ImportNote> notes = {};
    // The codes left out because a record could hold nothing of them.
    std::size_t skipped = 0;
    // The first row written: past `first` where the rows there were passed over.
    std::size_t firstWritten = 0;
};

// The record bytes of `code` for a library, and the codec's notes on it added to `notes`
// ("NAME: too long for a library record ...", a carrier note once for each carrier); none,
// with a note, for a code of which a record can hold no pair whole (a first pulse of many
// seconds): stored, it would be a row that sends something else.
std::optional<SignalBlock> placedRecord(const NamedSignal& code, std::vector<ImportNote>& notes);

// What an import says once where its codes name no carrier (a Broadlink packet names none).
inline constexpr std::string_view kUnstatedCarrierNote =
    "codes that name no carrier are stored as 38 kHz";

// "Imported 12 codes into rows 5 to 16." and the first ten notes (the reader's and the
// placement's, by line), then how many more.
std::string importSummary(const ImportResult& result, const PlacedRows& placed);

// A record holds a code when any of its signal bytes after the carrier is not zero.
bool holdsCode(const LibraryRecord& record);
// A record's code runs to its last signal byte (223): a code cut to fit the record, which an
// import fills to the end, or one that fits it exactly. The record alone cannot tell which.
bool fillsRecord(const LibraryRecord& record);
// What the window and `list` say of such a record.
inline constexpr std::string_view kFillsRecordNote =
    "fills its record to the last byte: it may have been cut to fit";

// The name an export gives a record: IR_<row> for an empty one; with `oneWord`, white space
// is made underscores (LIRC names are single words), else control characters become blanks.
std::string exportName(const std::string& name, std::size_t row, bool oneWord);

// Pieces of a note or a line, joined in one string.
std::string joined(std::initializer_list<std::string_view> pieces);

// A name as the grid keeps it: the first 31 characters.
std::string recordNameOf(std::string name);

} // namespace tavrel
