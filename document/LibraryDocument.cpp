#include "document/LibraryDocument.h"

#include "library/ReadFile.h"
#include "signal/Windows1252.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <filesystem>

namespace tavrel {

LibraryDocument::LibraryDocument()
    : names_(kRecordCount)
{
}

std::span<const std::uint8_t, kRecordSize> LibraryDocument::record(std::size_t row) const
{
    return recordBytes(library_, row);
}

NameList LibraryDocument::recordNames() const
{
    NameList names;
    for (std::size_t i = 0; i < kRecordCount; ++i)
        names[i] = ansiFromUtf8(names_[i]);
    return names;
}

// Row by row as a save would write it, each record with its name in: asked after every edit,
// it makes no image of the whole file (256 KiB a question).
bool LibraryDocument::isModified() const
{
    for (std::size_t i = 0; i < kRecordCount; ++i) {
        LibraryRecord row = library_.records[i];
        applyName(row, ansiFromUtf8(names_[i]));
        if (row != savedRecord(i))
            return true;
    }
    return false;
}

void LibraryDocument::changed(RowRange rows) const
{
    if (listener_ && rows.count > 0)
        listener_(rows);
}

void LibraryDocument::setName(std::size_t row, std::string utf8Name)
{
    if (names_.at(row) == utf8Name)
        return;
    names_[row] = std::move(utf8Name);
    changed({row, 1});
}

void LibraryDocument::putBlock(std::size_t row, std::span<const std::uint8_t, kBlockSize> bytes)
{
    keepSaved(row, 1);
    tavrel::putBlock(library_, row, bytes);
    changed({row, 1});
}

RowRange LibraryDocument::pasteFromMaster(const CodeLibrary& master, std::size_t top,
                                          std::size_t bottom, std::size_t dest)
{
    if (top <= bottom && top < kRecordCount)
        keepSaved(dest, std::min(bottom, kRecordCount - 1) - top + 1);
    const auto copied = tavrel::pasteFromMaster(master, library_, top, bottom, dest);
    for (std::size_t n = 0; n < copied.size(); ++n)
        names_[dest + n] = utf8FromAnsi(copied[n]);
    const RowRange rows{dest, copied.size()};
    changed(rows);
    return rows;
}

PlacedRows LibraryDocument::placeCodes(std::size_t at, const std::vector<NamedSignal>& codes,
                                       bool emptyRowsOnly)
{
    PlacedRows placed{at, 0, 0, {}, 0};
    std::size_t row = at;
    for (const NamedSignal& code : codes) {
        while (emptyRowsOnly && row < kRecordCount && !isEmptyRow(row))
            ++row;
        if (row >= kRecordCount)
            break;
        const std::optional<SignalBlock> record = placedRecord(code, placed.notes);
        if (!record) {
            ++placed.skipped;
            continue;
        }
        if (placed.count == 0)
            placed.firstWritten = row;
        keepSaved(row, 1);
        tavrel::putBlock(library_, row, *record);
        names_[row] = utf8FromAnsi(code.name);
        placed.span = ++row - at;
        ++placed.count;
    }
    changed({at, placed.span});
    return placed;
}

bool LibraryDocument::isEmptyRow(std::size_t row) const
{
    return names_.at(row).empty() && !holdsCode(library_.records[row]);
}

void LibraryDocument::clearRows(RowRange rows)
{
    const std::size_t end = std::min(rows.first + rows.count, kRecordCount);
    keepSaved(rows.first, rows.count);
    for (std::size_t row = rows.first; row < end; ++row) {
        library_.records[row].fill(0);
        names_[row].clear();
    }
    changed({rows.first, end - std::min(rows.first, end)});
}

RowsSnapshot LibraryDocument::snapshot(RowRange rows) const
{
    RowsSnapshot snap{rows.first, {}, {}};
    const std::size_t end = std::min(rows.first + rows.count, kRecordCount);
    for (std::size_t row = rows.first; row < end; ++row) {
        snap.records.push_back(library_.records[row]);
        snap.names.push_back(names_[row]);
    }
    return snap;
}

void LibraryDocument::restore(const RowsSnapshot& rows)
{
    const std::size_t count = std::min(rows.records.size(), kRecordCount - rows.first);
    keepSaved(rows.first, count);
    for (std::size_t n = 0; n < count; ++n) {
        library_.records[rows.first + n] = rows.records[n];
        names_[rows.first + n] = rows.names[n];
    }
    changed({rows.first, count});
}

void LibraryDocument::takeNamesFromRecords()
{
    for (std::size_t i = 0; i < kRecordCount; ++i)
        names_[i] = utf8FromAnsi(recordNameView(library_, i));
}

void LibraryDocument::markSaved()
{
    savedRows_.clear(); // the records are now the file's bytes
    stamp_ = stampOf(library_.path);
}

void LibraryDocument::keepSaved(std::size_t first, std::size_t count)
{
    const std::size_t end = std::min(first + std::min(count, kRecordCount), kRecordCount);
    for (std::size_t row = first; row < end; ++row)
        savedRows_.try_emplace(row, library_.records[row]);
}

const LibraryRecord& LibraryDocument::savedRecord(std::size_t row) const
{
    const auto kept = savedRows_.find(row);
    return kept != savedRows_.end() ? kept->second : library_.records[row];
}

LibraryDocument::DiskStamp LibraryDocument::stampOf(const std::string& path)
{
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return {};
    return {true, static_cast<std::uint64_t>(st.st_size),
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec,
            static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::optional<std::string> LibraryDocument::changedOnDisk() const
{
    if (library_.path.empty())
        return std::nullopt;
    const DiskStamp now = stampOf(library_.path);
    if (now == stamp_)
        return std::nullopt;
    if (!now.exists)
        return stamp_.exists ? std::optional<std::string>("it is gone") : std::nullopt;
    if (now.size != stamp_.size)
        return "it is now " + std::to_string(now.size) + " bytes, not the " +
               std::to_string(stamp_.size) + " it was";
    // The same size at another time or as another file: its content tells (a copy of the
    // same bytes is no change). A library's bytes are compared; another size is a change.
    if (now.size == kLibraryFileSize && fileHoldsSavedRecords()) {
        stamp_ = now;
        return std::nullopt;
    }
    return std::string("another program changed its codes or names");
}

// Read and compared a few records at a time: the file's whole image is never held.
bool LibraryDocument::fileHoldsSavedRecords() const
{
    ReadFile file(library_.path);
    if (!file.failure().empty())
        return false;
    constexpr std::size_t kChunk = 16;
    std::array<LibraryRecord, kChunk> read{};
    for (std::size_t first = 0; first < kRecordCount; first += kChunk) {
        if (file.readUpTo(read.data(), sizeof read) != static_cast<ssize_t>(sizeof read))
            return false;
        for (std::size_t n = 0; n < kChunk; ++n)
            if (read[n] != savedRecord(first + n))
                return false;
    }
    return true;
}

void LibraryDocument::acceptDiskState()
{
    stamp_ = stampOf(library_.path);
}

std::optional<FileError> LibraryDocument::open(const std::string& path, FileSize size)
{
    if (auto error = loadFile(library_, path, size))
        return error;
    takeNamesFromRecords();
    markSaved();
    std::error_code ignored;
    const auto bytes = std::filesystem::file_size(path, ignored);
    oddFileSize_ = !ignored && bytes != kLibraryFileSize ? bytes : 0;
    savedSinceOpen_ = false;
    changed({0, kRecordCount});
    return std::nullopt;
}

std::optional<FileError> LibraryDocument::save()
{
    if (library_.path.empty())
        return FileError{"", "the library has no file yet"};
    return saveAs(library_.path);
}

std::optional<FileError> LibraryDocument::saveAs(const std::string& path)
{
    if (auto error = saveFile(library_, path, recordNames()))
        return error;
    markSaved();
    savedSinceOpen_ = true;
    return std::nullopt;
}

void LibraryDocument::clearAll()
{
    library_ = CodeLibrary{};
    std::fill(names_.begin(), names_.end(), std::string());
    savedRows_.clear();
    stamp_ = {};
    oddFileSize_ = 0;
    changed({0, kRecordCount});
}

} // namespace tavrel
