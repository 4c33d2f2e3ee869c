#include "library/CodeLibrary.h"

#include "library/AtomicFile.h"
#include "library/ReadFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

namespace tavrel {

static_assert(sizeof(LibraryRecord) * kRecordCount == kLibraryFileSize,
              "records must pack tightly");

Records::Records()
    : records_(static_cast<LibraryRecord*>(std::calloc(kRecordCount, sizeof(LibraryRecord))))
{
    if (records_ == nullptr)
        throw std::bad_alloc();
}

Records::Records(const Records& other)
    : records_(static_cast<LibraryRecord*>(std::malloc(kLibraryFileSize)))
{
    if (records_ == nullptr)
        throw std::bad_alloc();
    std::memcpy(records_, other.records_, kLibraryFileSize);
}

Records& Records::operator=(const Records& other)
{
    if (this != &other)
        std::memcpy(records_, other.records_, kLibraryFileSize);
    return *this;
}

Records::~Records()
{
    std::free(records_);
}

const LibraryRecord& Records::at(std::size_t i) const
{
    if (i >= kRecordCount)
        throw std::out_of_range("record number out of range");
    return records_[i];
}

bool Records::operator==(const Records& other) const
{
    return std::memcmp(records_, other.records_, kLibraryFileSize) == 0;
}

namespace {

// After the first `filled` bytes of the file: zeros for what a short file lacks, and every
// name ended inside its field.
void completeRecords(Records& records, std::size_t filled)
{
    auto* bytes = reinterpret_cast<std::uint8_t*>(records.data());
    std::fill(bytes + filled, bytes + kLibraryFileSize, std::uint8_t{0});
    for (LibraryRecord& record : records)
        record[kRecordSize - 1] = 0;
}

// 262144 as "262,144".
std::string withThousands(std::size_t number)
{
    std::string digits = std::to_string(number);
    for (std::size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, ",");
    return digits;
}

} // namespace

std::string sizeMismatch(std::size_t size)
{
    if (size == kLibraryFileSize)
        return {};
    return withThousands(size) + (size == 1 ? " byte" : " bytes") + ", not a library (" +
           withThousands(kLibraryFileSize) + " bytes)";
}

std::optional<FileError> loadFile(CodeLibrary& library, const std::string& path, FileSize size)
{
    ReadFile file(path);
    if (!file.failure().empty())
        return FileError{path, file.failure()};
    if (size == FileSize::Exact && file.size() != kLibraryFileSize)
        return FileError{path, sizeMismatch(file.size())};

    // Read everything first, into records of the program's own: a failure part-way must leave
    // the library as it was. Once read, they become the library's and the library's old ones
    // are kept for the next open, so the bytes are never copied again.
    static Records scratch;
    const ssize_t got = file.readUpTo(scratch.data(), kLibraryFileSize);
    if (got < 0)
        return FileError{path, systemReason(errno)};
    if (size == FileSize::Exact && static_cast<std::size_t>(got) != kLibraryFileSize)
        return FileError{path, sizeMismatch(static_cast<std::size_t>(got))}; // cut meanwhile
    completeRecords(scratch, static_cast<std::size_t>(got));
    swap(library.records, scratch);
    library.path = path;
    return std::nullopt;
}

void loadBytes(CodeLibrary& library, std::span<const std::uint8_t> bytes)
{
    bytes = bytes.first(std::min(bytes.size(), kLibraryFileSize));
    std::copy(bytes.begin(), bytes.end(), reinterpret_cast<std::uint8_t*>(library.records.data()));
    completeRecords(library.records, bytes.size());
}

void applyName(LibraryRecord& record, std::string_view name)
{
    const std::size_t n = std::min(name.size(), kNameMaxChars);
    std::uint8_t* field = record.data() + kNameOffset;
    std::memcpy(field, name.data(), n);
    field[n] = 0;
}

void applyNames(Records& records, const NameList& names)
{
    for (std::size_t i = 0; i < kRecordCount; ++i)
        applyName(records[i], names[i]);
}

void applyNames(CodeLibrary& library, const NameList& names)
{
    applyNames(library.records, names);
}

Records savedImage(const CodeLibrary& library, const NameList& names)
{
    Records image(library.records);
    applyNames(image, names);
    return image;
}

std::span<const std::uint8_t> fileBytes(const Records& records)
{
    // The records are one tightly packed object; its bytes are the file.
    return {reinterpret_cast<const std::uint8_t*>(records.data()), kLibraryFileSize};
}

std::span<const std::uint8_t> fileBytes(const CodeLibrary& library)
{
    return fileBytes(library.records);
}

std::optional<FileError> saveFile(CodeLibrary& library, const std::string& path,
                                  const NameList& names, FileSystem& fs)
{
    // The names go into the records, which are then written as they are; a failure puts
    // back the name fields as they were (32 KiB kept, not a second image of the file).
    constexpr std::size_t kField = kRecordSize - kNameOffset;
    std::vector<std::uint8_t> fields(kRecordCount * kField);
    for (std::size_t i = 0; i < kRecordCount; ++i)
        std::memcpy(&fields[i * kField], library.records[i].data() + kNameOffset, kField);
    const auto putBack = [&] {
        for (std::size_t i = 0; i < kRecordCount; ++i)
            std::memcpy(library.records[i].data() + kNameOffset, &fields[i * kField], kField);
    };
    std::optional<FileError> error;
    try {
        applyNames(library.records, names);
        error = writeFileAtomically(path, fileBytes(library), kLibraryFileSize, fs);
    } catch (...) {
        putBack();
        throw;
    }
    if (error) {
        putBack();
        return error;
    }
    library.path = path;
    return std::nullopt;
}

std::vector<std::string> pasteFromMaster(const CodeLibrary& master, CodeLibrary& edit,
                                         std::size_t top, std::size_t bottom, std::size_t dest)
{
    std::vector<std::string> names;
    for (std::size_t r = top; r <= bottom && r < kRecordCount && dest < kRecordCount; ++r, ++dest) {
        edit.records[dest] = master.records[r];
        names.push_back(recordName(master, r));
    }
    return names;
}

void putBlock(CodeLibrary& edit, std::size_t dest, std::span<const std::uint8_t, kBlockSize> bytes)
{
    if (dest < kRecordCount)
        std::copy(bytes.begin(), bytes.end(), edit.records[dest].begin());
}

std::span<const std::uint8_t, kRecordSize> recordBytes(const CodeLibrary& library, std::size_t i)
{
    return library.records.at(i);
}

std::string_view recordNameView(const CodeLibrary& library, std::size_t i)
{
    const LibraryRecord& record = library.records.at(i);
    const auto* begin = reinterpret_cast<const char*>(record.data() + kNameOffset);
    const auto* end = static_cast<const char*>(std::memchr(begin, 0, kRecordSize - kNameOffset));
    return {begin,
            end != nullptr ? static_cast<std::size_t>(end - begin) : kRecordSize - kNameOffset};
}

std::string recordName(const CodeLibrary& library, std::size_t i)
{
    return std::string(recordNameView(library, i));
}

NameList recordNames(const CodeLibrary& library)
{
    NameList names;
    for (std::size_t i = 0; i < kRecordCount; ++i)
        names[i] = recordName(library, i);
    return names;
}

} // namespace tavrel
