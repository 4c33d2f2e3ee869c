// A file opened to be read whole, the way every reader of Tavrel's wants it: a FIFO, socket
// or device is refused at once (never waited on), a folder is reported as one, and reads go
// on after a signal.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace tavrel {

class ReadFile {
public:
    explicit ReadFile(const std::string& path);
    ~ReadFile();
    ReadFile(const ReadFile&) = delete;
    ReadFile& operator=(const ReadFile&) = delete;

    // Empty when the file is open; else the reason it is not.
    const std::string& failure() const { return failure_; }
    // The file's size when it was opened.
    std::size_t size() const { return size_; }
    // Up to `size` bytes from where the last read ended; the count, or -1 with errno set.
    ssize_t readUpTo(void* data, std::size_t size);

private:
    int fd_ = -1;
    std::size_t size_ = 0;
    std::string failure_;
};

} // namespace tavrel
