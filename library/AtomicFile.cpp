#include "library/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string_view>

namespace tavrel {

std::string systemReason(int errorNumber)
{
    return std::strerror(errorNumber);
}

int FileSystem::openAnonymous(const std::string& folder, mode_t mode)
{
    return ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
}

int FileSystem::createTemp(std::string& pathTemplate)
{
    return ::mkostemp(pathTemplate.data(), O_CLOEXEC);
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

int FileSystem::linkAnonymous(int fd, const std::string& path)
{
    // Through /proc needs no privilege; the direct form needs CAP_DAC_READ_SEARCH.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return 0;
    return ::linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH);
}

int FileSystem::rename(const std::string& from, const std::string& to)
{
    return ::rename(from.c_str(), to.c_str());
}

int FileSystem::unlink(const std::string& path)
{
    return ::unlink(path.c_str());
}

int FileSystem::syncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    const int synced = ::fsync(fd);
    ::close(fd);
    return synced;
}

FileSystem& systemFileSystem()
{
    static FileSystem fs;
    return fs;
}

namespace {

constexpr const char* kTempPrefix = ".tavrel-save-";
constexpr int kMaxLinkHops = 40; // as the kernel allows
constexpr std::time_t kStaleSeconds = 60;

// The folder part of a path, ending in a slash ("./" for a bare name).
std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

std::string baseNameOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Where a save of `path` writes, and what is known of the file there now.
struct Target {
    std::string path;
    bool exists = false;
    struct stat st {};
};

struct Resolution {
    Target target;
    std::string reason; // empty when the target may be written
};

Resolution failed(int errorNumber)
{
    return {{}, systemReason(errorNumber)};
}

std::optional<std::string> readLink(const std::string& path)
{
    std::string target(256, '\0');
    for (;;) {
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0)
            return std::nullopt;
        if (static_cast<std::size_t>(n) < target.size()) {
            target.resize(static_cast<std::size_t>(n));
            return target;
        }
        target.resize(target.size() * 2);
    }
}

// Follows links to the file a save must write, dangling ones included.
Resolution resolveTarget(const std::string& path)
{
    std::string current = path;
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        Target target;
        target.path = current;
        if (::lstat(current.c_str(), &target.st) != 0)
            return errno == ENOENT ? Resolution{target, {}} : failed(errno);
        if (S_ISLNK(target.st.st_mode)) {
            const auto next = readLink(current);
            if (!next)
                return failed(errno);
            current = !next->empty() && next->front() == '/' ? *next : folderOf(current) + *next;
            continue;
        }
        if (S_ISDIR(target.st.st_mode))
            return failed(EISDIR);
        if (!S_ISREG(target.st.st_mode))
            return {{}, kNotRegularFile};
        // Root may write anything; a file nobody may write is still left alone.
        if (::access(current.c_str(), W_OK) != 0)
            return failed(errno);
        if ((target.st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
            return failed(EACCES);
        target.exists = true;
        return {target, {}};
    }
    return failed(ELOOP);
}

mode_t modeForNewFile()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// The names of finished files waiting for their rename: the target's hash, then the saving
// process and a count, so that two saves of one target at the same moment never share a name.
std::string stagingPrefix(const std::string& target)
{
    std::uint64_t hash = 1469598103934665603ull; // FNV-1a
    for (const char c : baseNameOf(target)) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    char name[40];
    std::snprintf(name, sizeof name, "%s%016llx-", kTempPrefix,
                  static_cast<unsigned long long>(hash));
    return name;
}

std::string stagingName(const std::string& target)
{
    static std::atomic<unsigned long> saves{0};
    return folderOf(target) + stagingPrefix(target) + std::to_string(::getpid()) + "-" +
           std::to_string(saves++) + ".tmp";
}

// Removes the staged files of `target` whose process has ended: what a save killed between
// naming its file and the rename left behind. A live process's file is its save at work.
void removeOrphanedStaging(const std::string& target, FileSystem& fs)
{
    const std::string folder = folderOf(target);
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir)
        return;
    const std::string prefix = stagingPrefix(target);
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (!name.starts_with(prefix))
            continue;
        long pid = 0;
        const char* digits = entry->d_name + prefix.size();
        const auto [end, error] = std::from_chars(digits, digits + std::strlen(digits), pid);
        if (error != std::errc() || *end != '-' || pid <= 0)
            continue;
        if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            fs.unlink(folder + entry->d_name);
    }
}

// Removes this program's own temporary files in `folder` that a killed save left behind.
void removeStaleTemps(const std::string& folder, FileSystem& fs)
{
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir)
        return;
    const std::time_t now = std::time(nullptr);
    const std::size_t prefixLength = std::strlen(kTempPrefix);
    while (const dirent* entry = ::readdir(dir.get())) {
        if (std::strncmp(entry->d_name, kTempPrefix, prefixLength) != 0)
            continue;
        const std::string path = folder + entry->d_name;
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            now - st.st_mtime > kStaleSeconds)
            fs.unlink(path);
    }
}

bool noNamelessFiles(int errorNumber)
{
    return errorNumber == EOPNOTSUPP || errorNumber == EISDIR || errorNumber == EINVAL;
}

} // namespace

std::string fileSavedAt(const std::string& path)
{
    const Resolution resolution = resolveTarget(path);
    return resolution.target.path.empty() ? path : resolution.target.path;
}

std::optional<FileError> checkSavable(const std::string& path)
{
    const Resolution resolution = resolveTarget(path);
    if (!resolution.reason.empty())
        return FileError{path, resolution.reason};
    const std::string folder = folderOf(resolution.target.path);
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return FileError{folder == "./" ? std::string(".") : folder, systemReason(errno)};
    return std::nullopt;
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

std::optional<FileError> writeFileAtomically(const std::string& path,
                                             std::span<const std::uint8_t> bytes,
                                             std::size_t chunkSize, FileSystem& fs)
{
    auto failure = [&path](int errorNumber) { return FileError{path, systemReason(errorNumber)}; };
    const Resolution resolution = resolveTarget(path);
    if (!resolution.reason.empty())
        return FileError{path, resolution.reason};
    const Target& target = resolution.target;
    const std::string folder = folderOf(target.path);
    const mode_t mode = target.exists ? target.st.st_mode & 07777 : modeForNewFile();

    std::string temp; // empty while the file has no name
    int fd = fs.openAnonymous(folder, mode);
    if (fd < 0 && noNamelessFiles(errno)) {
        removeStaleTemps(folder, fs);
        temp = folder + kTempPrefix + "XXXXXX";
        fd = fs.createTemp(temp);
    }
    if (fd < 0)
        return failure(errno);

    auto abandon = [&](int errorNumber, bool open) {
        if (open)
            fs.close(fd);
        if (!temp.empty())
            fs.unlink(temp);
        return failure(errorNumber);
    };

    if (target.exists && ::fchown(fd, target.st.st_uid, target.st.st_gid) != 0) {
        // Only root may give a file away; anyone else keeps the group they may set.
        [[maybe_unused]] const int ignored = ::fchown(fd, static_cast<uid_t>(-1), target.st.st_gid);
    }
    ::fchmod(fd, mode); // after the owner: a change of owner clears the set-id bits
    chunkSize = std::max<std::size_t>(chunkSize, 1);
    for (std::size_t at = 0; at < bytes.size(); at += chunkSize) {
        const std::size_t n = std::min(chunkSize, bytes.size() - at);
        if (!writeAll(fs, fd, bytes.data() + at, n))
            return abandon(errno, true);
    }
    if (fs.sync(fd) != 0)
        return abandon(errno, true);
    if (temp.empty()) {
        removeOrphanedStaging(target.path, fs);
        const std::string staging = stagingName(target.path);
        if (fs.linkAnonymous(fd, staging) != 0)
            return abandon(errno, true);
        temp = staging;
    }
    if (fs.close(fd) != 0)
        return abandon(errno, false);
    if (fs.rename(temp, target.path) != 0)
        return abandon(errno, false);
    // Makes the rename itself durable; a folder that cannot be synced only loses that promise.
    (void)fs.syncFolder(folder);
    return std::nullopt;
}

} // namespace tavrel
