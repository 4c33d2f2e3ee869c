#include "library/CodeLibrary.h"

#include "library/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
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

void endNames(Records& records)
{
    for (LibraryRecord& record : records)
        record[kRecordSize - 1] = 0; // a name always ends inside its field
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd)
        : fd_(fd)
    {
    }
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Up to `size` bytes from the start of the file; the count read, or -1 with errno set.
ssize_t readUpTo(int fd, std::uint8_t* data, std::size_t size)
{
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, data + got, size - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

} // namespace

std::optional<FileError> loadFile(CodeLibrary& library, const std::string& path)
{
    // Without blocking: a FIFO or a device must be refused, not waited on.
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0)
        return FileError{path, systemReason(errno)};
    struct stat st {};
    if (::fstat(file.get(), &st) != 0)
        return FileError{path, systemReason(errno)};
    if (S_ISDIR(st.st_mode))
        return FileError{path, systemReason(EISDIR)};
    if (!S_ISREG(st.st_mode))
        return FileError{path, kNotRegularFile};

    // Read everything first, into records of the program's own: a failure part-way must leave
    // the library as it was. Once read, they become the library's and the library's old ones
    // are kept for the next open, so the bytes are never copied again.
    static Records scratch;
    auto* bytes = reinterpret_cast<std::uint8_t*>(scratch.data());
    const ssize_t got = readUpTo(file.get(), bytes, kLibraryFileSize);
    if (got < 0)
        return FileError{path, systemReason(errno)};

    std::fill(bytes + got, bytes + kLibraryFileSize, std::uint8_t{0}); // a short file
    endNames(scratch);
    swap(library.records, scratch);
    library.path = path;
    return std::nullopt;
}

void loadBytes(CodeLibrary& library, std::span<const std::uint8_t> bytes)
{
    bytes = bytes.first(std::min(bytes.size(), kLibraryFileSize));
    auto* records = reinterpret_cast<std::uint8_t*>(library.records.data());
    std::copy(bytes.begin(), bytes.end(), records);
    std::fill(records + bytes.size(), records + kLibraryFileSize, std::uint8_t{0});
    endNames(library.records);
}

void applyNames(Records& records, const NameList& names)
{
    for (std::size_t i = 0; i < kRecordCount; ++i) {
        const std::size_t n = std::min(names[i].size(), kNameMaxChars);
        std::uint8_t* field = records[i].data() + kNameOffset;
        std::memcpy(field, names[i].data(), n);
        field[n] = 0;
    }
}

void applyNames(CodeLibrary& library, const NameList& names)
{
    applyNames(library.records, names);
}

std::unique_ptr<Records> savedImage(const CodeLibrary& library, const NameList& names)
{
    auto image = std::make_unique<Records>(library.records);
    applyNames(*image, names);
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
                                  const NameList& names)
{
    // The names reach the records only once the file holds them.
    const auto image = savedImage(library, names);
    if (auto error = writeFileAtomically(path, fileBytes(*image), kRecordSize))
        return error;
    swap(library.records, *image);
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
