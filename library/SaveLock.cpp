#include "library/SaveLock.h"

#include "library/AtomicFile.h"
#include "library/FileError.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace tavrel {

namespace {

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

// The file system keeps no locks (NFS without a lock service, for one).
bool noLocksHere(int errorNumber)
{
    return errorNumber == ENOLCK || errorNumber == EOPNOTSUPP || errorNumber == EINVAL ||
           errorNumber == EBADF;
}

constexpr auto kRetry = std::chrono::milliseconds(10);

} // namespace

SaveLock::SaveLock(const std::string& path, std::chrono::milliseconds patience)
{
    const std::string folder = folderOf(fileSavedAt(path));
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0)
        return; // a folder that cannot be read: the save into it says what is wrong

    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0)
            return;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK) {
            if (!noLocksHere(errno))
                failure_ = systemReason(errno);
            return;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(kRetry);
    }
    ::close(fd_);
    fd_ = -1;
    const auto millis = patience.count();
    failure_ = "another save into its folder is still at work after " +
               (millis % 1000 == 0 ? std::to_string(millis / 1000) + " s"
                                   : std::to_string(millis) + " ms");
}

SaveLock::~SaveLock()
{
    if (fd_ >= 0)
        ::close(fd_); // closing the last descriptor releases the lock
}

} // namespace tavrel
