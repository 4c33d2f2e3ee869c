#include "library/ReadFile.h"

#include "library/FileError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tavrel {

ReadFile::ReadFile(const std::string& path)
    : fd_(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC))
{
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0)
        failure_ = systemReason(errno);
    else if (S_ISDIR(st.st_mode))
        failure_ = systemReason(EISDIR);
    else if (!S_ISREG(st.st_mode))
        failure_ = kNotRegularFile;
    else
        size_ = static_cast<std::size_t>(st.st_size);
}

ReadFile::~ReadFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

ssize_t ReadFile::readUpTo(void* data, std::size_t size)
{
    auto* bytes = static_cast<char*>(data);
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd_, bytes + got, size - got);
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

} // namespace tavrel
