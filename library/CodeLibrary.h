// A library of 1024 named codes and its file: 1024 records of 256 bytes back to back, the
// signal in bytes 0..223 and a zero-ended name from byte 224. No header; position is number.
#pragma once

#include "library/AtomicFile.h"
#include "library/FileError.h"
#include "signal/SignalBlock.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavrel {

using LibraryRecord = std::array<std::uint8_t, kRecordSize>;
using NameList = std::array<std::string, kRecordCount>; // 8-bit (Windows-1252) names

// The 1024 records, packed as in the file, on the heap: a new set is zero without being
// written (the memory comes zeroed from the system), and two sets swap without copying, so a
// library read from a file takes the bytes where they were read.
class Records {
public:
    Records();
    Records(const Records& other);
    Records& operator=(const Records& other);
    ~Records();
    friend void swap(Records& a, Records& b) noexcept { std::swap(a.records_, b.records_); }

    LibraryRecord& operator[](std::size_t i) { return records_[i]; }
    const LibraryRecord& operator[](std::size_t i) const { return records_[i]; }
    const LibraryRecord& at(std::size_t i) const;
    LibraryRecord* data() { return records_; }
    const LibraryRecord* data() const { return records_; }
    LibraryRecord* begin() { return records_; }
    LibraryRecord* end() { return records_ + kRecordCount; }
    const LibraryRecord* begin() const { return records_; }
    const LibraryRecord* end() const { return records_ + kRecordCount; }
    static constexpr std::size_t size() { return kRecordCount; }
    bool operator==(const Records& other) const;

private:
    LibraryRecord* records_;
};

struct CodeLibrary {
    Records records;
    std::string path; // the file last chosen for this library; empty until then
};

// Whether a file of another size than a library's is read as far as it goes, or refused.
enum class FileSize { Any, Exact };

// Why a file of `size` bytes is no library ("7,712 bytes, not a library (262,144 bytes)");
// empty for a library's size.
std::string sizeMismatch(std::size_t size);

// Reads up to 262,144 bytes of `path` into `library` (a short file zero-fills the rest) and
// forces byte 255 of each record to zero. A file that cannot be opened or read, or that is
// no regular file (a FIFO is refused at once, never waited on), changes nothing and is
// reported; with FileSize::Exact, so is a file of any other size than 262,144 bytes.
std::optional<FileError> loadFile(CodeLibrary& library, const std::string& path,
                                  FileSize size = FileSize::Any);

// The same from bytes already read: up to 262,144 of them, the rest zero. Sets no path.
void loadBytes(CodeLibrary& library, std::span<const std::uint8_t> bytes);

// Copies each name's first 31 characters and a zero into its record from byte 224 on (the
// bytes behind the zero keep what they held), then replaces `path` with the 1024 records in
// one step. On success the records hold the names and `path` becomes the library's path; on
// failure the library is byte for byte as it was and the old file is whole. The 262,144 bytes
// go to the system in one write (a short write is followed up), not record by record.
std::optional<FileError> saveFile(CodeLibrary& library, const std::string& path,
                                  const NameList& names, FileSystem& fs = systemFileSystem());

// The parts of saveFile: the names written into records, and the bytes of a file.
// Writes `name` (ANSI, cut to its field) into the name field of one record.
void applyName(LibraryRecord& record, std::string_view name);
void applyNames(Records& records, const NameList& names);
void applyNames(CodeLibrary& library, const NameList& names);
// The records as a save with these names would write them.
Records savedImage(const CodeLibrary& library, const NameList& names);
std::span<const std::uint8_t> fileBytes(const Records& records);
std::span<const std::uint8_t> fileBytes(const CodeLibrary& library);

// Copies master records top..bottom over edit records dest.. and stops after the last record.
// Returns the copied names, for edit rows dest, dest + 1, ...
std::vector<std::string> pasteFromMaster(const CodeLibrary& master, CodeLibrary& edit,
                                         std::size_t top, std::size_t bottom, std::size_t dest);

// Replaces edit record `dest` whole, name field included.
void putBlock(CodeLibrary& edit, std::size_t dest, std::span<const std::uint8_t, kBlockSize> bytes);

std::span<const std::uint8_t, kRecordSize> recordBytes(const CodeLibrary& library, std::size_t i);

// Bytes 224 up to the first zero byte (or up to byte 255); the view, without a copy, lives as
// long as the record is unchanged.
std::string_view recordNameView(const CodeLibrary& library, std::size_t i);
std::string recordName(const CodeLibrary& library, std::size_t i);
NameList recordNames(const CodeLibrary& library);

} // namespace tavrel
