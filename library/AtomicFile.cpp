#include "library/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace tavrel {

std::string systemReason(int errorNumber)
{
    return std::strerror(errorNumber);
}

int FileSystem::createTemp(std::string& pathTemplate)
{
    return ::mkstemp(pathTemplate.data());
}

ssize_t FileSystem::write(int fd, const void* data, std::size_t size)
{
    return ::write(fd, data, size);
}

int FileSystem::sync(int fd)
{
    return ::fsync(fd);
}

int FileSystem::close(int fd)
{
    return ::close(fd);
}

int FileSystem::rename(const std::string& from, const std::string& to)
{
    return ::rename(from.c_str(), to.c_str());
}

int FileSystem::unlink(const std::string& path)
{
    return ::unlink(path.c_str());
}

FileSystem& systemFileSystem()
{
    static FileSystem fs;
    return fs;
}

namespace {

// Saving through a link must replace the file it points at, not the link itself.
std::string resolveTarget(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            std::string resolved = real;
            std::free(real);
            return resolved;
        }
    }
    return path;
}

mode_t modeForNewFile(const std::string& target)
{
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0)
        return st.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool writeAll(FileSystem& fs, int fd, const std::uint8_t* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = fs.write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The folder part of a path, ending in a slash ("./" for a bare name).
std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

// Makes the rename itself durable; a folder that cannot be opened only loses that promise.
void syncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

std::optional<FileError> writeFileAtomically(const std::string& path,
                                             std::span<const std::uint8_t> bytes,
                                             std::size_t chunkSize, FileSystem& fs)
{
    const std::string target = resolveTarget(path);
    auto failure = [&path](int errorNumber) { return FileError{path, systemReason(errorNumber)}; };

    // A short name of its own, so a target whose name is at the length limit still saves.
    const std::string folder = folderOf(target);
    std::string temp = folder + ".tavrel-save-XXXXXX";
    const int fd = fs.createTemp(temp);
    if (fd < 0)
        return failure(errno);

    auto abandon = [&](int errorNumber, bool open) {
        if (open)
            fs.close(fd);
        fs.unlink(temp);
        return failure(errorNumber);
    };

    ::fchmod(fd, modeForNewFile(target));
    chunkSize = std::max<std::size_t>(chunkSize, 1);
    for (std::size_t at = 0; at < bytes.size(); at += chunkSize) {
        const std::size_t n = std::min(chunkSize, bytes.size() - at);
        if (!writeAll(fs, fd, bytes.data() + at, n))
            return abandon(errno, true);
    }
    if (fs.sync(fd) != 0)
        return abandon(errno, true);
    if (fs.close(fd) != 0)
        return abandon(errno, false);
    if (fs.rename(temp, target) != 0)
        return abandon(errno, false);
    syncFolder(folder);
    return std::nullopt;
}

} // namespace tavrel
