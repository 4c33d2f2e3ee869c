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
    // A file without a name in `folder` (O_TMPFILE); -1 where the file system has none.
    virtual int openAnonymous(const std::string& folder, mode_t mode);
    virtual int createTemp(std::string& pathTemplate); // mkstemp: fills in the XXXXXX
    virtual ssize_t write(int fd, const void* data, std::size_t size);
    virtual int sync(int fd);
    virtual int close(int fd);
    // Gives a file opened by openAnonymous the name `path`.
    virtual int linkAnonymous(int fd, const std::string& path);
    virtual int rename(const std::string& from, const std::string& to);
    virtual int unlink(const std::string& path);
    // Makes a rename in `folder` durable (opens the folder and fsyncs it).
    virtual int syncFolder(const std::string& folder);
};

FileSystem& systemFileSystem();

// The file a save of `path` writes: links followed, a dangling one too; `path` itself when
// the links cannot be followed (the save then reports why).
std::string fileSavedAt(const std::string& path);

// Why a save of `path` would fail before it writes a byte (the target no regular file or
// read-only, its folder one the user may not write into); nothing when it may be tried. A
// command that waits or reads long before it saves asks this first.
std::optional<FileError> checkSavable(const std::string& path);

// Writes `bytes` in pieces of `chunkSize` and renames the result over `path`.
// - A link at `path` is followed, also a dangling one, so the file it names is the one
//   written; a loop of links is reported.
// - An existing target must be a regular file the user may write (one without any write
//   permission counts as read-only even for root); it keeps its mode, owner and group.
// - On failure nothing of the attempt is left behind. A save killed part-way leaves at most
//   one file, which the next save of the same target removes (or, where the file system
//   cannot make nameless files, the next save in that folder once it is a minute old).
// - Saves of one target at the same moment, from any processes, each stage under a name of
//   their own: each reports success exactly when its bytes were renamed into place.
std::optional<FileError> writeFileAtomically(const std::string& path,
                                             std::span<const std::uint8_t> bytes,
                                             std::size_t chunkSize,
                                             FileSystem& fs = systemFileSystem());

// Writes every byte to `fd`, going on after short writes and interruptions; false with errno
// set when a write fails (EIO when one writes nothing).
bool writeAll(FileSystem& fs, int fd, const std::uint8_t* data, std::size_t size);

} // namespace tavrel
