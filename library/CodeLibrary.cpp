#include "library/CodeLibrary.h"

#include "library/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace tavrel {

static_assert(sizeof(CodeLibrary::records) == kLibraryFileSize, "records must pack tightly");

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

} // namespace

std::optional<FileError> loadFile(CodeLibrary& library, const std::string& path)
{
    // Read everything first: a failure part-way must leave the library as it was.
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return FileError{path, systemReason(errno)};
    std::vector<std::uint8_t> bytes(kLibraryFileSize);
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file.get());
    if (got < bytes.size() && std::ferror(file.get()))
        return FileError{path, systemReason(errno != 0 ? errno : EIO)};

    loadBytes(library, std::span(bytes).first(got));
    library.path = path;
    return std::nullopt;
}

void loadBytes(CodeLibrary& library, std::span<const std::uint8_t> bytes)
{
    bytes = bytes.first(std::min(bytes.size(), kLibraryFileSize));
    auto* records = reinterpret_cast<std::uint8_t*>(library.records.data());
    std::copy(bytes.begin(), bytes.end(), records);
    std::fill(records + bytes.size(), records + kLibraryFileSize, std::uint8_t{0});
    for (LibraryRecord& record : library.records)
        record[kRecordSize - 1] = 0; // a name always ends inside its field
}

void applyNames(CodeLibrary& library, const NameList& names)
{
    for (std::size_t i = 0; i < kRecordCount; ++i) {
        const std::size_t n = std::min(names[i].size(), kNameMaxChars);
        std::uint8_t* field = library.records[i].data() + kNameOffset;
        std::memcpy(field, names[i].data(), n);
        field[n] = 0;
    }
}

std::span<const std::uint8_t> fileBytes(const CodeLibrary& library)
{
    // The records are one tightly packed object; its bytes are the file.
    return {reinterpret_cast<const std::uint8_t*>(library.records.data()), kLibraryFileSize};
}

std::optional<FileError> saveFile(CodeLibrary& library, const std::string& path,
                                  const NameList& names)
{
    applyNames(library, names);
    if (auto error = writeFileAtomically(path, fileBytes(library), kRecordSize))
        return error;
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

std::string recordName(const CodeLibrary& library, std::size_t i)
{
    const LibraryRecord& record = library.records.at(i);
    const auto begin = record.begin() + kNameOffset;
    return {begin, std::find(begin, record.end(), std::uint8_t{0})};
}

NameList recordNames(const CodeLibrary& library)
{
    NameList names;
    for (std::size_t i = 0; i < kRecordCount; ++i)
        names[i] = recordName(library, i);
    return names;
}

} // namespace tavrel
