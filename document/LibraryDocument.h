// One library as a document: its 1024 records, the names as the user typed them, its file,
// the bytes that file holds, and whether a save would change it. Every change the window makes
// to a library goes through here, so the names have one home and the unsaved-changes rule is
// tested without widgets.
#pragma once

#include "formats/NamedCode.h"
#include "library/CodeLibrary.h"

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tavrel {

// Rows first..first + count - 1; none when count is 0.
struct RowRange {
    std::size_t first = 0;
    std::size_t count = 0;
    friend bool operator==(const RowRange&, const RowRange&) = default;
};

// A stretch of rows as they stand: what an undo puts back.
struct RowsSnapshot {
    std::size_t first = 0;
    std::vector<LibraryRecord> records;
    std::vector<std::string> names; // UTF-8, as typed
    friend bool operator==(const RowsSnapshot&, const RowsSnapshot&) = default;
};

class LibraryDocument {
public:
    LibraryDocument();

    // The records and the file they were last opened from or saved to. A record's name field
    // holds the name of its last open or save; the typed name is name(row).
    const CodeLibrary& library() const { return library_; }
    const std::string& path() const { return library_.path; }
    std::span<const std::uint8_t, kRecordSize> record(std::size_t row) const;

    // A row's name as typed, in UTF-8, however long (a save keeps its first 31 characters).
    const std::string& name(std::size_t row) const { return names_.at(row); }
    // Every name as a save writes it: Windows-1252, uncut.
    NameList recordNames() const;

    // True when a save would change the file's bytes (or there is no file and a code or a
    // name was put in). A change made and undone is no change.
    bool isModified() const;

    // Changes. Each tells the listener which rows changed.
    void setName(std::size_t row, std::string utf8Name);
    // Replaces record `row` whole (its name field too; the typed name stays).
    void putBlock(std::size_t row, std::span<const std::uint8_t, kBlockSize> bytes);
    // Copies `master` records top..bottom from row `dest` down with their names, stopping
    // after the last row.
    RowRange pasteFromMaster(const CodeLibrary& master, std::size_t top, std::size_t bottom,
                             std::size_t dest);
    // Stores named codes from row `at` down (8-bit names), each encoded for a record, stopping
    // after the last row. With `emptyRowsOnly`, rows that hold a code or a name are passed
    // over. The range runs from `at` to the last row written; its notes say what the records
    // could not hold.
    PlacedRows placeCodes(std::size_t at, const std::vector<NamedSignal>& codes,
                          bool emptyRowsOnly = false);
    // True when a row holds neither a code nor a name.
    bool isEmptyRow(std::size_t row) const;
    // Zero records and empty names.
    void clearRows(RowRange rows);
    // The rows as they stand, and putting such rows back.
    RowsSnapshot snapshot(RowRange rows) const;
    void restore(const RowsSnapshot& rows);

    // Files. A failure changes nothing.
    std::optional<FileError> open(const std::string& path, FileSize size = FileSize::Any);
    // To the document's own file; an error when it has none.
    std::optional<FileError> save();
    std::optional<FileError> saveAs(const std::string& path);
    // An empty library without a file.
    void clearAll();

    // The size of the file last opened when it was not that of a library (262,144 bytes), so
    // the window can say so; 0 for a library's size or no file.
    std::uint64_t oddFileSize() const { return oddFileSize_; }
    // True until the first save over a file that was not a library's size: that save should
    // ask before it replaces the file.
    bool replacingAsks() const { return oddFileSize_ != 0 && !savedSinceOpen_; }

    // Why the document's file is no longer what it was last opened or saved as, where another
    // program (an import on the command line, another window) changed it: "it is gone", "it
    // is now 1,000 bytes", "another program changed its codes or names". Told by the file's
    // size, time and identity, and, where only those changed, by its content. Nothing for an
    // unchanged file, or a document without one.
    std::optional<std::string> changedOnDisk() const;
    // Takes the file as it now is for the one last opened or saved (after the user chose to
    // keep working on what the document holds): it is not said again until it changes again.
    void acceptDiskState();

    // Called after every change with the rows it touched (all 1024 for open and new).
    void setListener(std::function<void(RowRange)> listener) { listener_ = std::move(listener); }

private:
    void changed(RowRange rows) const;
    void takeNamesFromRecords();
    void markSaved();
    // Keeps the saved bytes of rows first..first + count - 1 (those of the rows not yet kept)
    // before a change to their records.
    void keepSaved(std::size_t first, std::size_t count);
    // A row's record as last opened or saved.
    const LibraryRecord& savedRecord(std::size_t row) const;
    // True when the document's file holds the records as last opened or saved.
    bool fileHoldsSavedRecords() const;

    // The file's size, modification time and identity when it was last opened or saved.
    struct DiskStamp {
        bool exists = false;
        std::uint64_t size = 0;
        std::int64_t modifiedNs = 0;
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        friend bool operator==(const DiskStamp&, const DiskStamp&) = default;
    };
    static DiskStamp stampOf(const std::string& path);

    CodeLibrary library_;
    mutable DiskStamp stamp_;        // of library_.path; updated where only the time changed
    std::vector<std::string> names_; // kRecordCount UTF-8 names
    // The file's bytes as last opened or saved, where they are not library_.records: a row's
    // saved record is kept here at the first change to its record bytes since, and every other
    // row holds its saved record still (a name typed changes names_, not the record). Exact,
    // and no second image of the whole file for a library left as it was opened.
    std::map<std::size_t, LibraryRecord> savedRows_;
    std::uint64_t oddFileSize_ = 0;
    bool savedSinceOpen_ = false;
    std::function<void(RowRange)> listener_;
};

} // namespace tavrel
