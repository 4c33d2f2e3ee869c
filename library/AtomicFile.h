// Replaces a file in one step: the bytes go to a temporary file beside it, reach the disk,
// and are renamed over the target, so a failure at any point leaves the old file whole.
#pragma once

#include "library/FileError.h"

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tavrel {

// The system calls the writer makes, behind one seam so tests can fail any of them.
class FileSystem {
public:
    virtual ~FileSystem() = default;
    virtual int createTemp(std::string& pathTemplate); // mkstemp: fills in the XXXXXX
    virtual ssize_t write(int fd, const void* data, std::size_t size);
    virtual int sync(int fd);
    virtual int close(int fd);
    virtual int rename(const std::string& from, const std::string& to);
    virtual int unlink(const std::string& path);
};

FileSystem& systemFileSystem();

// Writes `bytes` in pieces of `chunkSize` and renames the result over `path`. A link at
// `path` is followed, so the file it points at is the one replaced; an existing file keeps
// its permission bits. On failure nothing of the attempt is left behind.
std::optional<FileError> writeFileAtomically(const std::string& path,
                                             std::span<const std::uint8_t> bytes,
                                             std::size_t chunkSize,
                                             FileSystem& fs = systemFileSystem());

} // namespace tavrel
